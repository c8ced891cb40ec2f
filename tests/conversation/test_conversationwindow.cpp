#include "windowsfixture.h"

#include <QFile>
#include <QRegularExpression>

#include <ostream>
#include <tuple>

namespace {

enum class Kind { Channel, Dialog };
// Ways a conversation window goes without ever being closed.
enum class Deletion { Directly, WithItsSubWindow, WithTheFrame };

void PrintTo(Kind kind, std::ostream* os) {
    *os << (kind == Kind::Channel ? "Channel" : "Dialog");
}

void PrintTo(Deletion way, std::ostream* os) {
    static const char* const names[] = {"Directly", "WithItsSubWindow", "WithTheFrame"};
    *os << names[static_cast<int>(way)];
}

class DeletedWindowTest : public WindowsTest,
                          public ::testing::WithParamInterface<std::tuple<Kind, Deletion>> {
protected:
    // A window of the kind with one line after its last save.
    ConversationWindow* openWindow(Kind kind) {
        if (kind == Kind::Channel) {
            frmChannel* window = joinRoom(QStringLiteral("Raum"));
            server(QStringLiteral("*Raum#G#alice#zuletzt gesagt"));
            session().PopupChannel = window;
            return window;
        }
        server(QStringLiteral("-alice#G#zuletzt gesagt"));
        return dialog(QStringLiteral("alice"));
    }
    void remove(Deletion way, ConversationWindow* window) {
        switch (way) {
            case Deletion::Directly: delete window; break;
            case Deletion::WithItsSubWindow: delete subWindowOf(window); break;
            case Deletion::WithTheFrame: windows.reset(); break;
        }
    }
};

// A window deleted without being closed unloads from its most-derived part: both the part the
// two kinds share (the last lines saved, the tab gone) and each kind's own part (leaving the
// room, leaving the registry) run. Were the unload left to a base class destructor, the kind's
// own part would be gone before it ran.
TEST_P(DeletedWindowTest, RunsTheSharedAndItsOwnUnload) {
    const auto [kind, way] = GetParam();
    ConversationWindow* window = openWindow(kind);
    ASSERT_NE(window, nullptr);
    const QString path = window->logFilePath();
    socket->takeSentLines();

    remove(way, window);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(file.readAll().contains(": zuletzt gesagt"));
    EXPECT_TRUE(taskbar().tabs().isEmpty());
    EXPECT_TRUE(taskbar().TaskbarWindows().isEmpty());
    const QStringList leaves =
        socket->takeSentLines().filter(QRegularExpression(QStringLiteral("^\\+")));
    EXPECT_EQ(leaves, kind == Kind::Channel ? QStringList{"+Raum#A"} : QStringList{});
    EXPECT_TRUE(registry().channels.values().isEmpty());
    EXPECT_TRUE(registry().dialogs.values().isEmpty());
    EXPECT_EQ(session().PopupChannel, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeletedWindowTest,
                         ::testing::Combine(::testing::Values(Kind::Channel, Kind::Dialog),
                                            ::testing::Values(Deletion::Directly,
                                                              Deletion::WithItsSubWindow,
                                                              Deletion::WithTheFrame)),
                         [](const auto& row) {
                             return ::testing::PrintToString(std::get<0>(row.param)) +
                                    ::testing::PrintToString(std::get<1>(row.param));
                         });

}  // namespace
