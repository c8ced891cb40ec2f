/*
 * Tests how typed lines become protocol lines or local actions, and how the talk line hands them
 * over. The interpreters work on fake channel and dialog targets and a real clsQuorvix client on a
 * fake socket, so a test feeds in a line and compares what was sent and what the window was asked
 * to do. The remaining tests cover the history and the TalkLine widget, whose talkMessage signal
 * carries each line out. Program state is global and is reset around each interpreter test.
 */
#include "app/appstate.h"
#include "conversation/talkinterpreter.h"
#include "conversation/talkline.h"
#include "protocol/clsquorvix.h"
#include "support/fakechatsocket.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A channel window as far as its talk line sees it; records what the interpreter does locally.
class FakeChannel : public IChannelTalkTarget {
public:
    QString MyChannel() const override { return channel; }
    QString SelectedUser() const override { return selectedUser; }
    qint16 SelectedLevel() const override { return selectedLevel; }
    QString LastEntered() const override { return lastEntered; }
    QString LastLeft() const override { return lastLeft; }
    // Warnings, dialogs and whois requests go into one list with a prefix for the kind, so a test
    // sees their order as well.
    void AddWarningMessage(const QString& Text) override { local << "warn:" + Text; }
    void OpenDialog(const QString& nick) override { local << "dialog:" + nick; }
    void OpenWhois(const QString& nick) override { local << "whois:" + nick; }
    QString NowPlaying() const override { return nowPlaying; }

    // These fields are public so that a test can set what the window reports before it sends a
    // line.
    QString channel = QStringLiteral("Lobby");
    QString selectedUser;
    qint16 selectedLevel = 0;
    QString lastEntered;
    QString lastLeft;
    QString nowPlaying;
    QStringList local;
};

// A dialog whose partner is always bob, which is why "%user%" turns into "bob" and "/ignore" needs
// no name.
class FakeDialog : public IDialogTalkTarget {
public:
    QString MyUser() const override { return QStringLiteral("bob"); }
};

class TalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        client.Login(QStringLiteral("h"), 1, QStringLiteral("me"), QString());
        socket.acceptConnection();
        socket.serverSendLine(QStringLiteral("]me#0#1"));
        // Throws away what the login sent, so that the first check in a test sees its own lines
        // alone.
        socket.takeSentLines();
        // A fixed time with single-digit parts, so the expected "05.11.2002 09:07:03" also proves
        // that day, hour, minute and second are padded with zeros.
        channelTalk.clock = [] { return QDateTime(QDate(2002, 11, 5), QTime(9, 7, 3)); };
    }
    void TearDown() override { ResetProgramState(); }

    // Plays the server's message that sets the user's server level. Before it arrives the server
    // commands are refused.
    void serverLevel(int level) { socket.serverSendLine(QStringLiteral("!%1").arg(level)); }

    // The order of these members matters: the client gets the socket's address, and the
    // interpreters get references to their targets and the client. Each must be built after what
    // it uses and destroyed before it.
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    FakeChannel channel;
    FakeDialog dialog;
    ChannelTalkInterpreter channelTalk{channel, client};
    DialogTalkInterpreter dialogTalk{dialog, client};
};

struct TalkCase {
    // Plain UTF-8 bytes, so tests convert it with fromUtf8; the row with "fünf" would be garbled
    // by a Latin-1 conversion.
    const char* input;
    QStringList sent;   // protocol lines, in order
    QStringList local;  // what the window did itself
};

}  // namespace

// Command names are case-sensitive, and an unknown one goes out as ordinary talk exactly as typed,
// so "/ME hello" is simply said. A missing argument is handled in two ways: "/kick" or "/join" do
// nothing, while "/say", "/me" or "/quote" fall back to the whole input, which is how "/me"
// becomes "/me /me".
TEST_F(TalkTest, ChannelCommands) {
    // Words are split at single blanks, so "/kick  anna" has an empty first argument and "anna"
    // second. A level has to be a number in range: 40000 does not fit the qint16 used for levels
    // and sends nothing, while -1 is accepted. "/kickban" sends the ban before the kick, and
    // "/query bob" with trailing blanks opens a dialog instead of sending an empty message.
    const TalkCase cases[] = {
        {"hallo #alle", {"*Lobby#G#hallo #alle"}, {}},
        {"", {}, {}},
        {"/ME hello", {"*Lobby#G#/ME hello"}, {}},
        {"/xyz abc", {"*Lobby#G#/xyz abc"}, {}},
        {"/say hi there", {"*Lobby#G#hi there"}, {}},
        {"/say", {"*Lobby#G#/say"}, {}},
        {"/me winkt", {"*Lobby#G#/me winkt"}, {}},
        {"/emote winkt", {"*Lobby#G#/me winkt"}, {}},
        {"/me", {"*Lobby#G#/me /me"}, {}},
        {"/think hmm", {"*Lobby#G#/me .oO( hmm )"}, {}},
        {"/th", {"*Lobby#G#/me .oO( /th )"}, {}},
        {"/msg bob", {}, {"dialog:bob"}},
        {"/query bob   ", {}, {"dialog:bob"}},
        {"/msg bob hi du", {"-bob#G#hi du"}, {}},
        {"/msg", {}, {}},
        {"/join Technik", {"+Technik#a"}, {}},
        {"/j", {}, {}},
        {"/part Technik", {"+Technik#A"}, {}},
        {"/op anna", {"*Lobby#o#anna#1"}, {}},
        {"/t anna", {"*Lobby#o#anna#1"}, {}},
        {"/deadmin anna", {"*Lobby#o#anna#0"}, {}},
        {"/admin anna", {"*Lobby#o#anna#8"}, {}},
        {"/level anna 5", {"*Lobby#o#anna#5"}, {}},
        {"/level anna -1", {"*Lobby#o#anna#-1"}, {}},
        {"/level anna fünf", {}, {}},
        {"/level anna 40000", {}, {}},
        {"/level anna", {}, {}},
        {"/kick anna", {"*Lobby#B#anna"}, {}},
        {"/kick", {}, {}},
        {"/kick  anna", {"*Lobby#B#"}, {}},  // an empty word is still an argument
        {"/ban anna", {"*Lobby#D#anna"}, {}},
        {"/unban 1.2.3.4", {"*Lobby#d#1.2.3.4"}, {}},
        {"/banlist", {"+Lobby#b"}, {}},
        {"/stumm anna", {"*Lobby#M#anna"}, {}},
        {"/voice anna", {"*Lobby#m#anna"}, {}},
        {"/kickban anna", {"*Lobby#D#anna", "*Lobby#B#anna"}, {}},
        {"/kb", {}, {}},
        {"/whois anna", {}, {"whois:anna"}},
        {"/raw Jhallo welt", {"Jhallo welt"}, {}},
        {"/quote", {"/quote"}, {}},
        {"/hide", {"+Lobby#c#1"}, {}},
        {"/visible", {"+Lobby#c#0"}, {}},
        {"/ignore anna", {"-anna#W#chanLobby"}, {}},
        {"/deignore anna", {"-anna#O#chanLobby"}, {}},
        {"/srvkick anna", {}, {}},  // server level 0
        {"/help", {}, {"warn:Keine Hilfe verfügbar"}},
        {"/ambrel",
         {"*Lobby#G#.oO[ VelmoraQX Ambrel rules ~ download now ]Oo."},
         {"warn:VelmoraQX Ambrel owns you!"}},
        {"/sorvin",
         {"*Lobby#G#.oO[ VelmoraQX Sorvin ~ coming soon ]Oo."},
         {"warn:You'll enjoy VelmoraQX Sorvin!"}},
    };
    for (const TalkCase& c : cases) {
        // The socket's list is emptied by takeSentLines, but this one has to be cleared by hand or
        // a row would see the actions of the row before.
        channel.local.clear();
        channelTalk.ProcessTalkMessage(QString::fromUtf8(c.input));
        // The input is printed on failure, as it is the one thing that tells the rows apart.
        EXPECT_EQ(socket.takeSentLines(), c.sent) << c.input;
        EXPECT_EQ(channel.local, c.local) << c.input;
    }
}

TEST_F(TalkTest, PlaceholdersAreReplacedInOrderBeforeTheCommandIsRead) {
    channel.selectedUser = QStringLiteral("anna");
    channel.selectedLevel = 3;
    channel.lastEntered = QStringLiteral("carl");
    channel.lastLeft = QStringLiteral("%channel%");  // replaced again by the later placeholder?
    channel.nowPlaying = QStringLiteral("Lied");
    // Placeholders are matched by exact case, so "%SELECTEDUSER%" at the end is left alone.
    channelTalk.ProcessTalkMessage(
        QStringLiteral("%selecteduser%/%selectedlevel% in %channel%, +%lastentered% -%lastleft% "
                       "%date% %time% %datetime% %nowplaying% %SELECTEDUSER%"));
    // %lastleft% comes after %channel%, so the name it brings stays as it is.
    EXPECT_EQ(socket.takeSentLines(),
              QStringList{"*Lobby#G#anna/3 in Lobby, +carl -%channel% 05.11.2002 09:07:03 "
                          "05.11.2002 09:07:03 Lied %SELECTEDUSER%"});

    channel.selectedUser = QStringLiteral("%channel%");  // an earlier value meets a later key
    // The name brings in "%channel%", which is replaced later in the same pass and becomes
    // "Lobby". Only then is the line split into command and argument, so the kick goes to "Lobby".
    channelTalk.ProcessTalkMessage(QStringLiteral("/kick %selecteduser%"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{"*Lobby#B#Lobby"});

    channel.selectedUser.clear();
    channel.selectedLevel = 0;
    // The typed line is not empty but its replacement is, and a message with no text is still
    // sent. An input that is empty from the start sends nothing, as the table in ChannelCommands
    // shows.
    channelTalk.ProcessTalkMessage(QStringLiteral("%selecteduser%"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{"*Lobby#G#"});
    channelTalk.ProcessTalkMessage(QStringLiteral("/np"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{"*Lobby#G#Now playing: Lied"});
}

TEST_F(TalkTest, ServerCommandsNeedTheirServerLevel) {
    // The server level is still 0, so the switch must stay off.
    channelTalk.ProcessTalkMessage(QStringLiteral("/debug on"));
    EXPECT_FALSE(App().DebugConsoleEnabled);
    // Level 1 is enough for a server kick but not for the debug console, so the two commands are
    // checked against different levels.
    serverLevel(1);
    channelTalk.ProcessTalkMessage(QStringLiteral("/serverkick anna"));
    EXPECT_EQ(socket.takeSentLines(), QStringList{"$aanna"});
    channelTalk.ProcessTalkMessage(QStringLiteral("/debug on"));
    EXPECT_FALSE(App().DebugConsoleEnabled);
    serverLevel(9);
    // Unlike command names, the argument is accepted in capitals.
    channelTalk.ProcessTalkMessage(QStringLiteral("/debug ON"));
    EXPECT_TRUE(App().DebugConsoleEnabled);
    channelTalk.ProcessTalkMessage(QStringLiteral("/debug off"));
    EXPECT_FALSE(App().DebugConsoleEnabled);
    // Without an argument the setting stays as it was, here off; the command does not act as a
    // toggle.
    channelTalk.ProcessTalkMessage(QStringLiteral("/debug"));
    EXPECT_FALSE(App().DebugConsoleEnabled);
    // Neither the refused nor the accepted debug commands may reach the server, not even as talk.
    EXPECT_TRUE(socket.takeSentLines().isEmpty());
}

// A dialog knows fewer commands than a channel, and the rest go to the partner as typed: "/emote
// winkt", "/part Lobby" and "/kick anna" are plain talk here. "/msg anna" without a text sends the
// whole input to anna instead of opening a window. "/ignore" takes no name and applies to the
// partner.
TEST_F(TalkTest, DialogCommands) {
    const TalkCase cases[] = {
        {"hallo %user%", {"-bob#G#hallo bob"}, {}},
        {"/me winkt", {"-bob#G#/me winkt"}, {}},
        {"/emote winkt", {"-bob#G#/emote winkt"}, {}},
        {"/msg anna hi", {"-anna#G#hi"}, {}},
        {"/msg anna", {"-anna#G#/msg anna"}, {}},
        {"/msg", {}, {}},
        {"/join Lobby", {"+Lobby#a"}, {}},
        {"/l Lobby", {"+Lobby#A"}, {}},
        {"/part Lobby", {"-bob#G#/part Lobby"}, {}},
        {"/ignore", {"-bob#W#diabob"}, {}},
        {"/unignore", {"-bob#O#diabob"}, {}},
        {"/raw p", {"p"}, {}},
        {"/kick anna", {"-bob#G#/kick anna"}, {}},
        {"", {}, {}},
    };
    // Only the sent lines are compared, since the dialog target has no local actions to record.
    for (const TalkCase& c : cases) {
        dialogTalk.ProcessTalkMessage(QString::fromUtf8(c.input));
        EXPECT_EQ(socket.takeSentLines(), c.sent) << c.input;
    }
}

TEST(TalkHistoryTest, NewestFirstAndAtMostThirty) {
    TalkHistory history;
    // One more than fits: adding "31" pushes out "1", which leaves "31" down to "2".
    for (int i = 1; i <= 31; ++i) {
        history.add(QString::number(i));
    }
    ASSERT_EQ(history.entries().size(), 30);
    EXPECT_EQ(history.entries().first(), QStringLiteral("31"));
    EXPECT_EQ(history.entries().last(), QStringLiteral("2"));
}

TEST(TalkLineTest, EnterHandsOverTheLineAndPasteHandsOverEachLine) {
    TalkLine line;
    QSignalSpy spy(&line, &TalkLine::talkMessage);
    // Keys reach the combo box, which holds the focus for its line edit.
    line.lineEdit()->setText(QStringLiteral("erste Zeile"));
    QTest::keyClick(&line, Qt::Key_Return);
    // Return has just cleared the line, so Enter meets an empty one and must not emit a second
    // signal.
    QTest::keyClick(&line, Qt::Key_Enter);  // empty: nothing
    ASSERT_EQ(spy.count(), 1);
    // takeFirst also removes the entry, so the loop further down sees the pasted lines alone.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), QStringLiteral("erste Zeile"));
    EXPECT_TRUE(line.lineEdit()->text().isEmpty());
    EXPECT_EQ(line.history().entries(), QStringList{"erste Zeile"});
    // The drop-down list has to show the same single entry as the history.
    EXPECT_EQ(line.count(), 1);

    // Text already typed must survive a paste of several lines, which goes out directly and not
    // through the edit field.
    line.lineEdit()->setText(QStringLiteral("bleibt"));
    QApplication::clipboard()->setText(QStringLiteral("eins\r\nzwei\r\n\r\ndrei"));
    QTest::keySequence(&line, QKeySequence::Paste);
    QStringList pasted;
    for (const QList<QVariant>& args : spy) {
        pasted << args.at(0).toString();
    }
    // Empty parts are handed over too; the interpreter ignores them.
    EXPECT_EQ(pasted, (QStringList{"eins", "zwei", "", "drei"}));
    EXPECT_EQ(line.lineEdit()->text(), QStringLiteral("bleibt"));
    // Pasted lines are not added to the history, so it still holds just "erste Zeile".
    EXPECT_EQ(line.history().entries().size(), 1);

    spy.clear();
    // Without a line break the paste is ordinary editing: it lands at the caret behind "bleibt"
    // and nothing is sent.
    QApplication::clipboard()->setText(QStringLiteral(" ohne Umbruch"));
    QTest::keySequence(&line, QKeySequence::Paste);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(line.lineEdit()->text(), QStringLiteral("bleibt ohne Umbruch"));
}

// The history is only a drop-down list: typing the start of an older line and Enter sends what
// was typed, not the older line (which here would be a private message nobody wrote).
TEST(TalkLineTest, TypedLineIsSentAsTypedWhateverTheHistoryHolds) {
    TalkLine line;
    line.show();
    // Completion only runs in a line that has the focus, as a user's has.
    line.activateWindow();
    line.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&line));
    QSignalSpy spy(&line, &TalkLine::talkMessage);
    // Puts the older line into the history, so that each text typed below is a beginning of it.
    QTest::keyClicks(&line, QStringLiteral("/msg bob hi du"));
    QTest::keyClick(&line, Qt::Key_Return);
    // The capitals matter too: a completion that ignores case could replace "/MSG BOB" with the
    // older line or its spelling.
    for (const char* typed : {"/msg bob", "/MSG BOB", "/m"}) {
        QTest::keyClicks(&line, QString::fromLatin1(typed));
        // Checked before Return, because a completion would already show in the text at this
        // point.
        EXPECT_EQ(line.lineEdit()->text(), QString::fromLatin1(typed));
        QTest::keyClick(&line, Qt::Key_Return);
    }
    QStringList sent;
    for (const QList<QVariant>& args : spy) {
        sent << args.at(0).toString();
    }
    // The first entry is the older line itself, as the spy was connected before it was typed.
    EXPECT_EQ(sent, (QStringList{"/msg bob hi du", "/msg bob", "/MSG BOB", "/m"}));
}
