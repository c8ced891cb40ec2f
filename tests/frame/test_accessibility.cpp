/*
 * Walks the accessibility tree that Qt builds for the main frame, the login window and the about
 * box, and gathers naming faults as text. One walker object serves all three, so its fault list
 * and node count add up until the test checks them at the end. The walk goes down through visible
 * nodes and hands each to a check, which tests roles, label texts and window captions. A second
 * test changes the login status repeatedly and reads back the name that Qt reports.
 */
#include "support/named.h"
#include "loginwindow/frmlogin.h"
#include "web/frmmail.h"
#include "windowsfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

namespace {

// The rules that let a screen reader read every window: buttons, tabs, lists and edits have a
// name; a label's name is its visible text; a window's name is its caption.
class AccessibilityWalk {
public:
    // Can be called for several windows in turn, since faults and visited are never reset. A null
    // interface is simply ignored by walk().
    void walkWindow(QWidget* window) { walk(QAccessible::queryAccessibleInterface(window), 0); }

    // One readable line per fault; the test joins them into its failure message, so a single run
    // shows them all.
    QStringList faults;
    // Counts the visible nodes that were checked, so that an almost empty tree can't pass as one
    // without faults.
    int visited = 0;

private:
    static bool needsName(QAccessible::Role role) {
        switch (role) {
            case QAccessible::PushButton:
            case QAccessible::CheckBox:
            case QAccessible::RadioButton:
            case QAccessible::ButtonDropDown:
            case QAccessible::ButtonMenu:
            case QAccessible::PageTab:
            case QAccessible::EditableText:
            case QAccessible::ComboBox:
            case QAccessible::List:
            case QAccessible::Tree:
            case QAccessible::Table: return true;
            default: return false;
        }
    }

    // What Qt reads from a label without a name of its own.
    static QString visibleText(const QLabel* label) {
        QString text = label->text();
        // AutoText leaves the choice to Qt's own heuristic, so the same test is made here. Markup
        // is then reduced to its text: "<b>Hi</b>" is compared as "Hi".
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        // A label treats "&" as a shortcut mark only when it has a buddy. The doubled form is
        // parked as \x01 so that removing single marks doesn't eat it: "A&&B &C" becomes "A&B C".
        if (label->buddy()) {
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            text.remove(QLatin1Char('&'));
            text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        }
        return text;
    }

    // Names the place of a fault by class and by the caption of the nearest enclosing top-level
    // window. Interfaces without an object give "?", and an object outside any such window gives
    // its class name alone.
    static QString describe(QAccessibleInterface* iface) {
        QObject* object = iface->object();
        QString where = object ? QString::fromLatin1(object->metaObject()->className()) : "?";
        for (QObject* o = object; o; o = o->parent()) {
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) {
                return where + QStringLiteral(" in \"") + w->windowTitle() + QLatin1Char('"');
            }
        }
        return where;
    }

    void check(QAccessibleInterface* iface) {
        const QString name = iface->text(QAccessible::Name);
        QAccessibleInterface* parent = iface->parent();
        // The line edit of an editable combo box never holds the focus: the box does, and the
        // box's name is read.
        const bool comboEdit = parent && parent->role() == QAccessible::ComboBox;
        // A name made of blanks counts as missing, because a reader would say nothing for it.
        if (needsName(iface->role()) && name.trimmed().isEmpty() && !comboEdit) {
            faults << QStringLiteral("no name: ") + describe(iface);
        }
        auto* widget = qobject_cast<QWidget*>(iface->object());
        // Nodes such as single tabs or list entries have no widget of their own; the label and
        // caption rules below need one.
        if (!widget) {
            return;
        }
        // Only a name set explicitly can disagree with the text, since Qt otherwise reads the text
        // itself. A label named "Status" that shows "Ausgeloggt." would be a fault.
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && !label->accessibleName().isEmpty() && !label->text().isEmpty() &&
            label->accessibleName() != visibleText(label)) {
            faults << QStringLiteral("label named \"%1\" shows \"%2\": ")
                              .arg(label->accessibleName(), visibleText(label)) +
                          describe(iface);
        }
        // Applies when both texts are set; a widget with just one of them has nothing to
        // contradict.
        if (!widget->windowTitle().isEmpty() && !widget->accessibleName().isEmpty() &&
            widget->accessibleName() != widget->windowTitle()) {
            faults << QStringLiteral("window named \"%1\" has the caption \"%2\"")
                          .arg(widget->accessibleName(), widget->windowTitle());
        }
    }

    void walk(QAccessibleInterface* iface, int depth) {
        // An invisible node ends its whole branch, so whatever is to be checked must be shown
        // before the walk. The root has depth 0, and nodes down to depth 40 are still checked.
        if (!iface || iface->state().invisible || depth > 40) {
            return;
        }
        ++visited;
        check(iface);
        for (int i = 0; i < iface->childCount(); ++i) {
            walk(iface->child(i), depth + 1);
        }
    }
};

class AccessibilityTest : public WindowsTest {};

TEST_F(AccessibilityTest, EveryWindowCanBeReadByItsAccessibilityTree) {
    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe is destroyed at the end
        // of the block, which leaves a local port number where nobody listens for the mail window.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Every kind of child window, open in the frame at once.
    joinRoom(QStringLiteral("Lobby"), QStringLiteral("0xme#5xbob"));
    server(QStringLiteral("-bob#G#Hallo"));
    server(QStringLiteral("-bob#k#w#10.0.0.7#65000#VelmoraQX 0.5.0a#1#0#5#0#1##lobby##talk"));
    server(QStringLiteral("l\x0bLobby#2#1#admin#Willkommen#http://lobby.example/"));
    frame()->NewBrowserWindow();
    auto* mail = new frmMail(session(), MailServer{QStringLiteral("127.0.0.1"), closedPort}, {});
    frame()->addChildWindow(mail);
    mail->LoadWindow();
    // The walk can't notice a window that failed to open, so the number is settled first.
    ASSERT_EQ(named<QMdiArea>(frame(), "mdiArea")->subWindowList().size(), 6);
    // Opens the side panel; while hidden, its lists and buttons would be skipped by the walk.
    QTest::mouseClick(frame()->panelButton(), Qt::LeftButton);

    // The login window, with a status text shown.
    frmLogin loginWindow(login.get());
    login->setStatus(QStringLiteral("Verbindungsfehler!"));
    loginWindow.show();

    AccessibilityWalk walk;
    walk.walkWindow(frame());
    walk.walkWindow(&loginWindow);

    // The about box is modal: walked while it is open.
    QAction* info = nullptr;
    for (QAction* menu : frame()->menuBar()->actions()) {
        // value(0) gives null for an empty menu, so the assertion below covers both a missing "?"
        // menu and one without entries.
        if (menu->text() == QStringLiteral("?")) info = menu->menu()->actions().value(0);
    }
    ASSERT_NE(info, nullptr);
    bool aboutSeen = false;
    // Must be queued before trigger(), which doesn't return while the modal box runs its own event
    // loop. The timer fires inside that loop, walks the box and closes it, and that lets trigger()
    // return.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            aboutSeen = true;
            walk.walkWindow(box);
            box->close();
        }
    });
    info->trigger();
    EXPECT_TRUE(aboutSeen);

    EXPECT_GT(walk.visited, 100);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
}

// The login window's status line is read as it is shown, whatever it says.
TEST_F(AccessibilityTest, LoginStatusIsReadAsShown) {
    frmLogin loginWindow(login.get());
    loginWindow.show();
    for (const char* status : {"Verbindungsfehler!", "Falsches Passwort!", "Ausgeloggt."}) {
        login->setStatus(QString::fromUtf8(status));
        // Asked again after each status change: a fixed name, or one kept from the round before,
        // would differ from the new text.
        QAccessibleInterface* label =
            QAccessible::queryAccessibleInterface(named<QLabel>(&loginWindow, "lblStatus"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(QAccessible::Name), QString::fromUtf8(status));
    }
    QAccessibleInterface* frameName = QAccessible::queryAccessibleInterface(frame());
    EXPECT_EQ(frameName->text(QAccessible::Name), frame()->windowTitle());
    // A tool bar action is not a widget; the button that Qt made for it carries the name to be
    // read.
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(
        named<QToolBar>(frame(), "tbaMain")
            ->widgetForAction(named<QToolBar>(frame(), "tbaMain")->actions().first()));
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Räume"));
}

}  // namespace
