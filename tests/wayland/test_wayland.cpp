// The windows on a real Wayland compositor (weston, headless), at the scale the run gives
// (QT_SCALE_FACTOR). The compositor places and decorates the windows and grants or refuses
// pop-ups; a test here fails where a window never appears, lands outside the screen or a
// pop-up is refused. Input comes through Qt's own events: headless weston takes none.
#include "mainwindow/frmoptionen.h"
#include "platform/widgetservices.h"
#include "windowsfixture.h"

#include "conversation/talkline.h"
#include "loginwindow/frmlogin.h"
#include "web/frmwordinfo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// With VQX_WAYLAND_SHOTS set, the compositor's own picture of the screen goes there as NAME.png.
void shot(const QString& name) {
    const QString folder = qEnvironmentVariable("VQX_WAYLAND_SHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QTest::qWait(200);  // let the compositor take the last frame
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString run = QDir(folder).filePath(QStringLiteral("run-") + scale);
    QDir().mkpath(run);
    QProcess shooter;
    shooter.setWorkingDirectory(run);
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    shooter.waitForFinished(20000);
    for (const QFileInfo& file :
         QDir(run).entryInfoList({QStringLiteral("wayland-screenshot*.png")}, QDir::Files)) {
        const QString target =
            QDir(folder).filePath(QStringLiteral("wayland-%1x-%2.png").arg(scale, name));
        QFile::remove(target);
        QFile::rename(file.absoluteFilePath(), target);
    }
    QDir(run).removeRecursively();
}

// Shown, drawn by the compositor, and inside the screen.
void expectOnScreen(QWidget* window, const char* what) {
    ASSERT_NE(window, nullptr) << what;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000)) << what;
    const QRect screen = window->screen()->geometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.intersects(frame)) << what;
    EXPECT_GE(frame.width(), 100) << what;
    EXPECT_LE(frame.width(), screen.width() + 20) << what;
}

// Runs `check` on the pop-up or modal window that `open` shows and blocks on, then closes it
// with Escape as a user would.
void whileOpen(const std::function<void()>& open, const std::function<void(QWidget*)>& check) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown) shown = QApplication::activeModalWidget();
        if (!shown || seen || !shown->windowHandle() || !shown->windowHandle()->isExposed()) {
            return;
        }
        seen = true;
        check(shown);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    poll.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activePopupWidget()) w->close();
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    giveUp.start(15000);
    open();
    EXPECT_TRUE(seen) << "the pop-up never appeared on the screen";
}

class WaylandTest : public WindowsTest {
protected:
    void SetUp() override {
        if (!onWayland()) {
            GTEST_SKIP() << "runs under a Wayland compositor only";
        }
        WindowsTest::SetUp();
    }
};

TEST_F(WaylandTest, TheLoginWindowShowsItsBannerAtTheScreensResolution) {
    frmLogin window(login.get());
    window.show();
    expectOnScreen(&window, "login window");
    const QLabel* banner = nullptr;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) banner = label;
    }
    ASSERT_NE(banner, nullptr);
    EXPECT_DOUBLE_EQ(banner->pixmap().devicePixelRatio(), window.devicePixelRatioF());
    shot(QStringLiteral("login"));
}

TEST_F(WaylandTest, FrameRoomDialogOptionsAndWordPopupAppearAndWork) {
    frmMain* main = frame();
    main->showWindow();
    expectOnScreen(main, "frame");

    frmChannel* lobby = joinRoom(QStringLiteral("Lobby"), QStringLiteral("0xme#0xanna"));
    ASSERT_NE(lobby, nullptr);
    lobby->focusWindow();
    QTest::keyClicks(lobby->talkLine(), QStringLiteral("hallo wayland"));
    QTest::keyClick(lobby->talkLine(), Qt::Key_Return);
    EXPECT_TRUE(socket->takeSentLines().contains(QStringLiteral("*Lobby#G#hallo wayland")));
    server(QStringLiteral("*Lobby#G#anna#hallo me"));

    server(QStringLiteral("-anna#G#hallo privat"));
    frmDialog* anna = dialog(QStringLiteral("anna"));
    ASSERT_NE(anna, nullptr);
    EXPECT_TRUE(anna->isVisible());

    main->toolAction(QStringLiteral("options"))->trigger();
    auto* options = main->findChild<frmOptionen*>();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    shot(QStringLiteral("frame"));

    // The word popup is placed inside the frame, whatever the compositor does with windows.
    IWordInfoWindow* popup = windows->createWordInfoWindow();
    auto* word = dynamic_cast<frmWordInfo*>(popup);
    ASSERT_NE(word, nullptr);
    QTest::qWait(100);
    if (word->isVisible()) {
        const QRect inside = main->rect();
        EXPECT_TRUE(inside.intersects(QRect(word->mapTo(main, QPoint()), word->size())));
    }
}

// No pop-up menu test here: headless weston has no seat, so no input event gives the serial a
// pop-up grab needs, and Qt falls back to a short-lived top-level window. Menus are covered
// under X11 and by hand.

TEST_F(WaylandTest, MessageBoxesAppearWithGermanButtons) {
    frame()->showWindow();
    WidgetServices widgetServices;
    whileOpen(
        [&widgetServices] {
            widgetServices.messageBox(
                QStringLiteral("Möchtest du dich ein weiteres Mal einloggen?"),
                IPlatformServices::Icon::Question, IPlatformServices::Buttons::YesNo,
                QStringLiteral("VelmoraQX"));
        },
        [](QWidget* box) {
            expectOnScreen(box, "message box");
            QStringList captions;
            for (const QPushButton* button : box->findChildren<QPushButton*>()) {
                captions << button->text().remove(QLatin1Char('&'));
            }
            EXPECT_TRUE(captions.contains(QStringLiteral("Ja")))
                << captions.join(',').toStdString();
            EXPECT_TRUE(captions.contains(QStringLiteral("Nein")));
            shot(QStringLiteral("message-box"));
        });
}

}  // namespace
