/*
 * Checks the playlist player from its INI file up to the title it publishes. The model tests write
 * an INI file, switch the player on with SpeakerOffClicked or Load, and call Tick by hand where
 * the poll timer would, while FakeMediaDevice supplies lengths and position and logs the commands.
 * Results are read from the model, the device and App().CurrentSongTitle, the shared string from
 * which a talk line takes its title. The INI file must be written before the player is switched
 * on. The last tests put the same player behind its widget and inside the main window.
 */
#include "support/named.h"
#include "conversation/talkinterpreter.h"
#include "desktoptools/fakemediadevice.h"
#include "desktoptools/inifiles.h"
#include "fakewebview.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mp3playerline.h"
#include "mainwindow/mp3playermodel.h"
#include "mainwindow/statuspanel.h"
#include "protocol/clsquorvix.h"
#include "session/sessioncontext.h"
#include "support/fakechatsocket.h"
#include "support/programfolder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These paths must match the File entries written by twoSongs() letter for letter, because the
// fake device looks up a song's length by its path.
const QString kSong1 = QStringLiteral("/musik/eins.mp3");
const QString kSong2 = QStringLiteral("/musik/zwei.mp3");

// Gives the tests a program folder, a silent device that knows two songs, and a model on top of
// it. The model is built before a test writes its INI file, which works because the playlist is
// read at the start of playing.
class Mp3PlayerTest : public ProgramFolderTest {
protected:
    // Only the INI path is set here, no file is written; the NoFile case depends on that.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        App().MP3PlayerIniPath = path(QStringLiteral("MP3Player.ini"));
        // An opened path missing from this map counts as failed in the fake, so a test gets an
        // unplayable song just by naming another path.
        device.lengths = {{kSong1, 1000}, {kSong2, 2000}};
    }
    void writeIni(const QByteArray& bytes) { WriteRawFile(App().MP3PlayerIniPath, bytes); }
    // The second title holds the single byte F6, which is "ö" in Windows-1252, so tests that
    // expect "Zwölf" also check the decoding.
    void twoSongs() {
        writeIni(
            "[Playlist]\r\nSongs=2\r\nFile1=/musik/eins.mp3\r\nTitle1=Eins\r\n"
            "File2=/musik/zwei.mp3\r\nTitle2=Zw\xf6lf\r\n");
    }
    // Plays the open song to its end and lets the poll timer see it.
    void finishSong() {
        // Sets the position to Length(), which is 0 while lengthKnown is false; the song ends only
        // once its length is known.
        device.finish();
        player.Tick();
    }

    // The device must stay declared before the player, which is constructed from it and so has to
    // be destroyed first.
    FakeMediaDevice device;
    Mp3PlayerModel player{device};
};

struct PlaylistCase {
    const char* name;
    QByteArray ini;  // empty: no file
    // The expected songCount(), which follows the Songs key and not the number of File entries
    // found.
    int songs;
    // With songs in the list this is also the expected CurrentSongTitle; without songs it is only
    // the message on the label.
    QString label;
    QString firstOpened;
};

// Case names in test listings rather than bytes.
void PrintTo(const PlaylistCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaylistTable : public Mp3PlayerTest, public ::testing::WithParamInterface<PlaylistCase> {};

// Switches the player on once per row and compares the model, the published title, the device and
// the timer. An empty list still turns the speaker on, but opens nothing, publishes no title and
// leaves the timer stopped.
TEST_P(PlaylistTable, StartLoadsThePlaylist) {
    const PlaylistCase& c = GetParam();
    // Skipping the write keeps the file absent, which is a different case from an empty file.
    if (!c.ini.isEmpty()) {
        writeIni(c.ini);
    }
    player.SpeakerOffClicked();
    EXPECT_EQ(player.songCount(), c.songs);
    EXPECT_EQ(player.labelText(), c.label);
    EXPECT_EQ(App().CurrentSongTitle, c.songs > 0 ? c.label : QString());
    EXPECT_EQ(device.openSong(), c.firstOpened);
    EXPECT_EQ(player.timer().isActive(), c.songs > 0);
    EXPECT_TRUE(player.speakerOn()) << "the speaker sounds also for an empty list";
}

// CutAfterTheFirstSong expects 3 songs although the file ends inside File2, while a count that is
// no number or too large gives 0. In Windows-1252 the bytes FC, DF and 96 are "ü", "ß" and the en
// dash. The title literal is split after \xdf because the "e" that follows would otherwise be read
// as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistTable,
    ::testing::Values(PlaylistCase{"NoFile", "", 0, "Playlist ist leer.", ""},
                      PlaylistCase{"NoSongs", "[Playlist]\nSongs=0\n", 0, "Playlist ist leer.", ""},
                      PlaylistCase{"NotANumber", "[Playlist]\nSongs=viele\nFile1=/a.mp3\n", 0,
                                   "Playlist ist leer.", ""},
                      PlaylistCase{"Windows1252Title",
                                   "[Playlist]\nSongs=1\nFile1=/musik/eins.mp3\nTitle1=Gr\xfc\xdf"
                                   "e \x96 Lied\n",
                                   1, "Grüße – Lied", "/musik/eins.mp3"},
                      PlaylistCase{
                          "CutAfterTheFirstSong",
                          "[Playlist]\nSongs=3\nFile1=/musik/eins.mp3\nTitle1=Eins\nFile2=/mu", 3,
                          "Eins", "/musik/eins.mp3"},
                      // Paths are file names only, whatever they look like.
                      PlaylistCase{"PathIsData",
                                   "[Playlist]\nSongs=1\nFile1=$(rm -rf ~); http://x/y.mp3\n"
                                   "Title1=t\n",
                                   1, "t", "$(rm -rf ~); http://x/y.mp3"},
                      PlaylistCase{"OverflowingCount", "[Playlist]\nSongs=99999999999\n", 0,
                                   "Playlist ist leer.", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Goes from song 1 to song 2 and back to song 1. With a length of 1000, position 999 must leave
// the song open and position 1000 must move on to the next one.
TEST_F(Mp3PlayerTest, PlaysTheSongsInTurnAndWrapsAround) {
    twoSongs();
    player.SpeakerOffClicked();
    EXPECT_EQ(device.log, (QStringList{"close", "open " + kSong1, "play"}));
    EXPECT_EQ(App().CurrentSongTitle, QStringLiteral("Eins"));
    EXPECT_EQ(player.GetSongLength(), 1000);

    device.position = 999;
    player.Tick();
    EXPECT_EQ(device.openSong(), kSong1) << "one millisecond before the end";
    finishSong();
    EXPECT_EQ(device.openSong(), kSong2);
    EXPECT_EQ(player.labelText(), QStringLiteral("Zwölf"));
    EXPECT_EQ(App().CurrentSongTitle, QStringLiteral("Zwölf"));
    finishSong();
    EXPECT_EQ(device.openSong(), kSong1);
    EXPECT_EQ(player.labelText(), QStringLiteral("Eins")) << "back at the first song";
}

TEST_F(Mp3PlayerTest, LabelPausesAndResumes) {
    twoSongs();
    player.SpeakerOffClicked();
    device.position = 400;
    player.LabelClicked();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(player.labelText(), QStringLiteral("Eins [PAUSE]"));
    EXPECT_EQ(App().CurrentSongTitle, QStringLiteral("Eins")) << "the title has no pause mark";
    player.Tick();
    EXPECT_EQ(device.openSong(), kSong1) << "a paused song never ends";
    player.LabelClicked();
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(player.labelText(), QStringLiteral("Eins"));
    // The first three log entries are close, open and play from the start, so only the two label
    // clicks are left to compare.
    EXPECT_EQ(device.log.mid(3), (QStringList{"pause", "resume"}));
}

// A label click must do nothing in two situations: while the player is off, and while a song
// without a Title entry plays and the label is empty. The device log shows that no pause got
// through in the second one either.
TEST_F(Mp3PlayerTest, LabelDoesNothingWithoutATitle) {
    player.LabelClicked();  // player off
    EXPECT_EQ(player.labelText(), Mp3PlayerModel::kOffText);
    writeIni("[Playlist]\nSongs=1\nFile1=/musik/eins.mp3\n");
    player.SpeakerOffClicked();
    EXPECT_EQ(player.labelText(), QString());
    player.LabelClicked();
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(device.log.contains(QStringLiteral("pause")));
}

TEST_F(Mp3PlayerTest, SpeakerOffStopsEverythingAndClearsTheTitle) {
    twoSongs();
    player.SpeakerOffClicked();
    player.SpeakerOnClicked();
    EXPECT_FALSE(player.timer().isActive());
    EXPECT_FALSE(player.speakerOn());
    EXPECT_TRUE(App().CurrentSongTitle.isEmpty());
    EXPECT_EQ(player.labelText(), Mp3PlayerModel::kOffText);
    EXPECT_EQ(device.log.last(), QStringLiteral("close"));
}

// While the length is unknown the fake reports length 0 and position 0, so a plain "position has
// reached length" would end the song at once. The model has to take 0 as not known yet and ask
// again on a later Tick, which then gets 1000.
TEST_F(Mp3PlayerTest, LengthLearnedAfterOpeningIsWaitedFor) {
    twoSongs();
    device.lengthKnown = false;
    player.SpeakerOffClicked();
    EXPECT_EQ(player.GetSongLength(), 0);
    player.Tick();
    EXPECT_EQ(device.openSong(), kSong1) << "an unknown length is not the end";
    device.lengthKnown = true;
    player.Tick();
    EXPECT_EQ(player.GetSongLength(), 1000);
    finishSong();
    EXPECT_EQ(device.openSong(), kSong2);
}

// Song 1 is missing from the device's lengths, so the first Tick moves on to song 2. When that
// ends, song 3 has an empty path, and one more Tick is enough to be back at song 1. The last Tick
// skips song 1 again.
TEST_F(Mp3PlayerTest, SongsThatCannotPlayAreSkipped) {
    writeIni(
        "[Playlist]\nSongs=3\nFile1=/fehlt.mp3\nTitle1=weg\nFile2=/musik/zwei.mp3\n"
        "Title2=Zwei\nFile3=\n");
    player.SpeakerOffClicked();
    player.Tick();
    EXPECT_EQ(device.openSong(), kSong2);
    finishSong();  // song 3 has no file
    player.Tick();
    EXPECT_EQ(device.openSong(), QStringLiteral("/fehlt.mp3"));
    player.Tick();
    EXPECT_EQ(device.openSong(), kSong2);
}

TEST_F(Mp3PlayerTest, PlaylistOfUnplayableSongsStopsPolling) {
    writeIni("[Playlist]\nSongs=2\nFile1=/a.mp3\nTitle1=a\nFile2=/b.mp3\nTitle2=b\n");
    player.SpeakerOffClicked();
    // The limit of five Ticks lets the test fail instead of hanging if the timer never stops.
    for (int i = 0; i < 5 && player.timer().isActive(); ++i) {
        player.Tick();
    }
    EXPECT_FALSE(player.timer().isActive());
    EXPECT_TRUE(player.speakerOn());
}

// One row of the autostart table: an INI file and whether Load() must switch the player on with
// it.
struct AutostartCase {
    const char* name;
    QByteArray ini;
    bool starts;
};

// Case names in test listings rather than bytes.
void PrintTo(const AutostartCase& c, std::ostream* os) {
    *os << c.name;
}

class AutostartTable : public Mp3PlayerTest, public ::testing::WithParamInterface<AutostartCase> {};

// Load() must clear an old title even when it does not start the player, which is why a leftover
// "alt" is put there first.
TEST_P(AutostartTable, MainWindowLoadStartsThePlayerOnlyForOne) {
    writeIni(GetParam().ini);
    App().CurrentSongTitle = QStringLiteral("alt");
    player.Load();
    EXPECT_EQ(player.speakerOn(), GetParam().starts);
    EXPECT_EQ(App().CurrentSongTitle, GetParam().starts ? QStringLiteral("Eins") : QString());
    EXPECT_EQ(player.labelText(),
              GetParam().starts ? QStringLiteral("Eins") : Mp3PlayerModel::kOffText);
}

// It has no [Settings] section, so used alone it is the case where the Autostart key is missing.
const QByteArray kList = "[Playlist]\nSongs=1\nFile1=/musik/eins.mp3\nTitle1=Eins\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartTable,
    ::testing::Values(AutostartCase{"One", "[Settings]\nAutostart=1\n" + kList, true},
                      AutostartCase{"Zero", "[Settings]\nAutostart=0\n" + kList, false},
                      AutostartCase{"Missing", kList, false},
                      AutostartCase{"Word", "[Settings]\nAutostart=ja\n" + kList, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Spaces around the number and a sign are accepted, and reading stops at the first character that
// is no digit, so "3abc" gives 3. A value one above 2147483647 gives 0 and is not cut down to the
// maximum. Digits other than ASCII ones count as no number.
TEST(IniNumber, ReadsLeadingDigits) {
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {{"12", 12},        {" 7 ", 7}, {"3abc", 3}, {"-4", -4},
                 {"+5", 5},         {"abc", 0}, {"", 0},     {"2147483647", 2147483647},
                 {"2147483648", 0}, {"١٢", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(IniNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// The title as the talk line announces it.
TEST_F(Mp3PlayerTest, AnnounceCarriesTheCurrentTitle) {
    // Stands in for a channel window and gives fixed or empty answers. NowPlaying() reads the
    // shared title at the time of the call, so a change in the player shows in the very next talk
    // line.
    class Room : public IChannelTalkTarget {
    public:
        QString MyChannel() const override { return QStringLiteral("Lobby"); }
        QString SelectedUser() const override { return QString(); }
        qint16 SelectedLevel() const override { return 0; }
        QString LastEntered() const override { return QString(); }
        QString LastLeft() const override { return QString(); }
        void AddWarningMessage(const QString&) override {}
        void OpenDialog(const QString&) override {}
        void OpenWhois(const QString&) override {}
        // What the frame hands its rooms.
        QString NowPlaying() const override { return App().CurrentSongTitle; }
    } room;
    FakeChatSocket socket;
    clsQuorvix client(&socket);
    // The login has to be complete before the room can talk. Taking the sent lines afterwards
    // drops those of the login, so the final comparison sees only the three talk lines.
    client.Login(QStringLiteral("h"), 1, QStringLiteral("me"), QString());
    socket.acceptConnection();
    socket.serverSendLine(QStringLiteral("]me#0#1"));
    socket.takeSentLines();
    ChannelTalkInterpreter talk(room, client);

    twoSongs();
    player.SpeakerOffClicked();
    talk.ProcessTalkMessage(QStringLiteral("/np"));
    player.LabelClicked();  // paused: the title stays as it is
    talk.ProcessTalkMessage(QStringLiteral("hört %nowplaying%"));
    // Switching off clears the shared title, so the last /np sends its fixed words with nothing
    // after them.
    player.SpeakerOnClicked();
    talk.ProcessTalkMessage(QStringLiteral("/np"));
    EXPECT_EQ(socket.takeSentLines(),
              (QStringList{"*Lobby#G#Now playing: Eins", "*Lobby#G#hört Eins",
                           "*Lobby#G#Now playing: "}));
}

class PlayerLineTest : public Mp3PlayerTest {};

TEST_F(PlayerLineTest, SpeakersAndLabelDriveThePlayer) {
    twoSongs();
    // The line works with a player of its own on the fixture's device; the fixture's own model is
    // not used here.
    Mp3PlayerLine line(nullptr, &device);
    line.resize(430, 23);
    // isVisible() is true only for widgets whose window is shown, so the speaker checks need this
    // call.
    line.show();
    EXPECT_TRUE(line.speakerOff()->isVisible());
    EXPECT_FALSE(line.speakerOn()->isVisible());
    EXPECT_EQ(line.label()->text(), Mp3PlayerModel::kOffText);
    EXPECT_EQ(line.speakerOff()->accessibleName(), QStringLiteral("MP3-Player einschalten"));

    QTest::mouseClick(line.speakerOff(), Qt::LeftButton);
    EXPECT_TRUE(line.speakerOn()->isVisible());
    EXPECT_FALSE(line.speakerOff()->isVisible());
    EXPECT_EQ(line.label()->text(), QStringLiteral("Eins"));
    QTest::mouseClick(line.label(), Qt::LeftButton);
    EXPECT_EQ(line.label()->text(), QStringLiteral("Eins [PAUSE]"));
    QTest::mouseClick(line.speakerOn(), Qt::LeftButton);
    EXPECT_EQ(line.label()->text(), Mp3PlayerModel::kOffText);
    EXPECT_TRUE(line.speakerOff()->isVisible());
}

// Builds the real frame around a fake web view and follows three values: the autostarted player,
// the session's user count on the status panel, and the title cleared on closing.
TEST_F(PlayerLineTest, MainWindowCarriesPlayerAndStatusPanel) {
    writeIni("[Settings]\nAutostart=1\n");  // an empty list: the back end is never asked
    FakeChatSocket socket;
    clsQuorvix client{&socket};
    SessionContext session{client};
    // The QPointer turns null if closing already deletes the frame, so the delete at the end then
    // does nothing. That delete also has to come before the session and the client go out of
    // scope.
    QPointer<frmMain> main = new frmMain(
        session, [](QWidget* parent, const QUrl&) -> IWebView* { return new FakeWebView(parent); });
    ASSERT_NE(main->playerLine(), nullptr);
    EXPECT_TRUE(main->playerLine()->player().speakerOn());
    EXPECT_EQ(main->playerLine()->label()->text(), QStringLiteral("Playlist ist leer."));
    auto* panel = qobject_cast<StatusPanel*>(main->statusPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size(), QSize(81, 81));
    EXPECT_TRUE(named<QTimer>(panel, "tmrAni")->isActive());
    session.OnlineUserCount = 4711;
    // The new count is checked after two animation steps, called by hand so that the test does not
    // wait for the timer.
    panel->AnimationStep();
    panel->AnimationStep();
    EXPECT_EQ(panel->model().userText(), QStringLiteral("4711 User")) << "the session's count";
    // The empty playlist published no title, so one is set by hand to make the clearing on close
    // visible.
    App().CurrentSongTitle = QStringLiteral("läuft");
    main->close();
    EXPECT_TRUE(App().CurrentSongTitle.isEmpty()) << "unloading the frame stops the player";
    delete main.data();
}

}  // namespace
