// The update window against a scripted update service: the four outcomes with their texts and
// button states, the download button, one window at a time, and the debugger lines.
#include "support/named.h"
#include "core/qtprinters.h"
#include "scriptedserver.h"
#include "web/frmupdate.h"

#include "support/programfolder.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using Reply = ScriptedHttpServer::Reply;
using Kind = UpdateOutcome::Kind;

// A complete offer: active service, update available, address and version. Tests that need the
// download button enabled use it.
const QByteArray kOffer =
    "<status>ok</status><isupdate>y</isupdate><updateurl>http://127.0.0.1/velmoraqx/download/"
    "</updateurl><updateversion>0.6</updateversion>";

// The scripted server gives back whatever answer holds when the request arrives. It first runs
// whileAsked, if set, so a test can look at or close the window while the check is still waiting.
class UpdateWindowTest : public ProgramFolderTest {
protected:
    // Windows opened by ShowWindow() or CheckForUpdateAt() belong to no test object and would be
    // counted by the next test. They are deleted directly, and not just closed, so that they are
    // gone before the base class cleans up. The loop runs over a returned list, which the deletion
    // does not change.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmUpdate*>(widget)) {
                delete widget;
            }
        }
        ProgramFolderTest::TearDown();
    }

    // The single arg() call fills %1 and leaves the %2E codes of the version alone, as it replaces
    // the lowest numbered marker.
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/velmoraqx/int/update/check.php?vs=0%2E5%2E0a")
            .arg(server.port());
    }
    // Starts from the real limits and shortens the wait for an answer, so a failing test ends
    // after about 300 milliseconds of silence.
    static HttpLimits limits() {
        HttpLimits l = UpdateFetchLimits();
        l.answerTimeoutMs = 300;
        return l;
    }
    QList<frmUpdate*> windows() const {
        QList<frmUpdate*> list;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A window closed with WA_DeleteOnClose can exist until the event loop deletes it, so
            // hidden windows are not counted.
            if (auto* window = qobject_cast<frmUpdate*>(widget); window && window->isVisible()) {
                list << window;
            }
        }
        return list;
    }

    QByteArray answer;
    std::function<void()> whileAsked;
    // Declared after answer and whileAsked because its handler uses both: members are destroyed in
    // reverse order, so the server goes first.
    ScriptedHttpServer server{[this](const QByteArray&) {
        if (whileAsked) {
            whileAsked();
        }
        return Reply{ScriptedHttpServer::ok(answer)};
    }};
};

TEST_F(UpdateWindowTest, DesignedLayoutBeforeTheCheck) {
    frmUpdate window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VelmoraQX Update"));
    EXPECT_TRUE(window.windowFlags() & Qt::Tool) << "not shown in the system task bar";
    EXPECT_EQ(named<QLabel>(&window, "lblStatus")->text(),
              QStringLiteral("VelmoraQX Update wird gestartet..."));
    EXPECT_EQ(named<QPushButton>(&window, "cmdUpdate")->text(), QStringLiteral("Updaten"));
    EXPECT_EQ(named<QPushButton>(&window, "cmdUpdate")->toolTip(),
              QStringLiteral("Update herunterladen"));
    EXPECT_EQ(named<QPushButton>(&window, "cmdOK")->text(), QStringLiteral("OK"));
    EXPECT_EQ(named<QPushButton>(&window, "cmdOK")->toolTip(),
              QStringLiteral("Zurück zu VelmoraQX"));
    // OK is the default button from the start, although both buttons stay disabled until a check
    // has ended.
    EXPECT_TRUE(named<QPushButton>(&window, "cmdOK")->isDefault());
    EXPECT_FALSE(named<QPushButton>(&window, "cmdUpdate")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(&window, "cmdOK")->isEnabled());
    EXPECT_EQ(window.size(), QSize(452, 131));
}

TEST_F(UpdateWindowTest, TheFourOutcomes) {
    // The row without a reachable server needs no answer, since its request goes to a port where
    // nobody listens.
    const struct {
        const char* name;
        QByteArray answer;
        bool reachable;
        Kind kind;
        const char* status;
        bool updateEnabled;
    } cases[] = {
        {"unreachable", {}, false, Kind::ConnectionFailed, "Verbdindung fehlgeschlagen!", false},
        {"off", "<status>off</status><isupdate>n</isupdate>", true, Kind::ServiceInactive,
         "Updatesystem ist nicht aktiviert.", false},
        {"current", "<status>ok</status><isupdate>n</isupdate>", true, Kind::NoUpdate,
         "Kein Update verfügbar.", false},
        {"offer", kOffer, true, Kind::UpdateOffered, "Update auf Version 0.6 verfügbar!", true},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        // A fresh window for each row, so that button states and texts of the row before cannot
        // make a check pass.
        frmUpdate window;
        const QString target =
            c.reachable ? url() : QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort());
        EXPECT_EQ(window.RunCheck(target, limits()), c.kind) << c.name;
        EXPECT_EQ(named<QLabel>(&window, "lblStatus")->text(), QString::fromUtf8(c.status))
            << c.name;
        // The accessible name must follow the visible text, or a screen reader would go on
        // announcing an older state.
        EXPECT_EQ(named<QLabel>(&window, "lblStatus")->accessibleName(),
                  QString::fromUtf8(c.status))
            << c.name;
        EXPECT_EQ(named<QPushButton>(&window, "cmdUpdate")->isEnabled(), c.updateEnabled) << c.name;
        // OK is enabled after a failure too; otherwise the user could not leave the window through
        // it.
        EXPECT_TRUE(named<QPushButton>(&window, "cmdOK")->isEnabled()) << c.name;
    }
}

TEST_F(UpdateWindowTest, StatusTextsShowWhileTheServiceIsAsked) {
    answer = "<status>ok</status><isupdate>n</isupdate>";
    frmUpdate window;
    QString shownWhileAsked;
    // Starts as true, the opposite of what is expected, so the test also fails if the handler does
    // not run. The empty text above works the same way.
    bool okWhileAsked = true;
    whileAsked = [&] {
        shownWhileAsked = named<QLabel>(&window, "lblStatus")->text();
        okWhileAsked = named<QPushButton>(&window, "cmdOK")->isEnabled();
    };
    window.RunCheck(url(), limits());
    EXPECT_EQ(shownWhileAsked, QStringLiteral("Verbinde mit Server..."));
    EXPECT_FALSE(okWhileAsked);
}

TEST_F(UpdateWindowTest, UpdatenOpensTheOfferedAddressInANewBrowserWindow) {
    answer = kOffer;
    frmUpdate window;
    ASSERT_EQ(window.RunCheck(url(), limits()), Kind::UpdateOffered);
    EXPECT_EQ(window.UpdateURL(), QStringLiteral("http://127.0.0.1/velmoraqx/download/"));
    named<QPushButton>(&window, "cmdUpdate")->click();
    // The test services record the address with the kind of window after a bar, and no browser is
    // started.
    EXPECT_EQ(services.opened, QStringList{"http://127.0.0.1/velmoraqx/download/|browser"});
}

// The outcome is still an offer and the button can be clicked; the address is checked before it is
// opened. Both a bare path and a file address have to be stopped, and the list is examined after
// the two clicks.
TEST_F(UpdateWindowTest, AnOfferedAddressThatIsNoWebAddressIsNotOpened) {
    for (const QByteArray& target :
         {QByteArray("/usr/bin/xterm"), QByteArray("file:///etc/passwd")}) {
        answer = "<status>ok</status><isupdate>y</isupdate><updateurl>" + target +
                 "</updateurl><updateversion>9</updateversion>";
        frmUpdate window;
        ASSERT_EQ(window.RunCheck(url(), limits()), Kind::UpdateOffered);
        named<QPushButton>(&window, "cmdUpdate")->click();
    }
    EXPECT_TRUE(services.opened.isEmpty());
}

TEST_F(UpdateWindowTest, MarkupInTheVersionIsShownAsText) {
    // The value runs to the close marker of updateversion, so the inner tags are part of the
    // version text. This answer has no address, which does not prevent the offer.
    answer = "<status>ok</status><isupdate>y</isupdate><updateversion><b>1</b></updateversion>";
    frmUpdate window;
    window.RunCheck(url(), limits());
    // With automatic text format the label could take the version for rich text and hide its tags.
    EXPECT_EQ(named<QLabel>(&window, "lblStatus")->textFormat(), Qt::PlainText);
    EXPECT_EQ(named<QLabel>(&window, "lblStatus")->text(),
              QStringLiteral("Update auf Version <b>1</b> verfügbar!"));
}

TEST_F(UpdateWindowTest, OKClosesTheWindow) {
    answer = "<status>ok</status><isupdate>n</isupdate>";
    // The window may be deleted once it is closed, so a QPointer is used: it turns null by itself,
    // and the last line accepts a deleted window as well as a hidden one.
    QPointer<frmUpdate> window = frmUpdate::ShowWindow();
    window->RunCheck(url(), limits());
    named<QPushButton>(window, "cmdOK")->click();
    EXPECT_FALSE(window && window->isVisible());
}

TEST_F(UpdateWindowTest, OneWindowAtATime) {
    answer = "<status>ok</status><isupdate>n</isupdate>";
    // The return value tells whether an update is offered, not whether the check worked. The
    // second call must reuse the window of the first.
    EXPECT_FALSE(CheckForUpdateAt(url(), limits()));
    EXPECT_FALSE(CheckForUpdateAt(url(), limits()));
    ASSERT_EQ(windows().size(), 1);
    frmUpdate* first = windows().at(0);
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    first->close();
    // Once the first window is closed it no longer counts, so the next check opens a new one and
    // reports its offer there.
    EXPECT_TRUE(windows().isEmpty());
    answer = kOffer;
    EXPECT_TRUE(CheckForUpdateAt(url(), limits()));
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(named<QLabel>(windows().at(0), "lblStatus")->text(),
              QStringLiteral("Update auf Version 0.6 verfügbar!"));
}

TEST_F(UpdateWindowTest, ACheckStartedDuringACheckOnlyShowsTheWindow) {
    answer = "<status>ok</status><isupdate>n</isupdate>";
    bool inner = true;
    whileAsked = [&] {
        whileAsked = nullptr;
        inner = CheckForUpdateAt(url(), limits());
    };
    EXPECT_FALSE(CheckForUpdateAt(url(), limits()));
    EXPECT_FALSE(inner);
    // One request in total proves that the inner call did not ask the service again.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(windows().size(), 1);
}

TEST_F(UpdateWindowTest, ClosingTheWindowDuringTheCheckEndsItQuietly) {
    answer = kOffer;
    whileAsked = [&] {
        // windows() returns its own list, so closing the windows does not disturb the loop.
        for (frmUpdate* window : windows()) {
            window->close();
        }
    };
    // The service does offer an update here, but a check whose window was closed must return false
    // and must not bring the window back.
    EXPECT_FALSE(CheckForUpdateAt(url(), limits()));
    EXPECT_TRUE(windows().isEmpty());
}

TEST_F(UpdateWindowTest, DebuggerLinesAtStartAndEnd) {
    answer = "<status>ok</status><isupdate>n</isupdate>";
    CheckForUpdateAt(url(), limits());
    // The list needs its own parentheses because the comma between its entries would otherwise
    // split the macro arguments.
    EXPECT_EQ(services.traces, (QStringList{"Checking for updates...", "Updatecheck done."}));
    // The recorded lines add up over several checks, so they are cleared before the second one is
    // examined.
    services.traces.clear();
    CheckForUpdateAt(QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedLoopbackPort()), limits());
    EXPECT_EQ(services.traces, QStringList{"Checking for updates..."})
        << "a failed connection ends the check early";
}

}  // namespace
