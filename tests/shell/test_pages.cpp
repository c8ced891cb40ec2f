/*
 * Checks the small HTML pages the program writes, the web addresses it builds or accepts, and the
 * texts and reports around its web views, plus the decoding of room lists. Page texts are split
 * into lines and the links read back through QUrl, so a session ID is judged by what a browser
 * would find in it. The file tests work in the fixture's folder and look at permissions, bytes and
 * links on disk.
 */
#include "buildsettings.h"
#include "mainwindow/webpages.h"
#include "platform/webviewreports.h"
#include "protocol/serverlists.h"
#include "support/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using PagesTest = ProgramFolderTest;

TEST_F(PagesTest, FavouritesPageCarriesTheSessionLinks) {
    const QString w = QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost);
    const QStringList lines =
        FavouritesPageText(QStringLiteral("S1D")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 15);  // 14 lines, each ended by CR LF
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines[2], QStringLiteral("<title>Favoriten</title>"));
    EXPECT_EQ(lines[4],
              QStringLiteral("<body bgcolor=white text=black link=red alink=yellow vlink=red>"));
    // The position in lines is part of the check: the page's links occupy indexes 5 to 11.
    EXPECT_EQ(lines[5],
              "<a href='" + w + "/info/index.php?show=userlist&SessionID=S1D'>Benutzer</a><br>");
    EXPECT_EQ(lines[8],
              "<a href='" + w + "/admin/sidlogin.php?SessionID=S1D'>Administration</a><br>");
    EXPECT_EQ(
        lines[11],
        "<a href='" + w + "/info/index.php?show=editprofil&SessionID=S1D'>Profil ändern</a><br>");
    EXPECT_EQ(lines[13], QStringLiteral("</html>"));
}

// The session ID is the server's text: whatever it holds, each link and address carries it as
// one query value, and nothing of it reaches the page as markup.
TEST(PageAddresses, SessionIdStaysOneQueryValue) {
    // Each ID threatens another part of the address: quotes and tags the attribute, & and # the
    // query's end, % the decoding, and the last one needs UTF-8 escapes.
    const QStringList hostile = {
        QStringLiteral("S1D"),
        QStringLiteral("a'><script>alert(1)</script>"),
        QStringLiteral("x&show=admin#frag"),
        QStringLiteral("a b+c%41\"d\""),
        QStringLiteral("S\u00e4\u20ac"),
    };
    // Undoes the encoding as a reader of the address would. A # left bare would show up as a
    // fragment, and a bare %41 would come back as A instead of the three characters typed.
    const auto sessionOf = [](const QString& address) {
        const QUrl url(address, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << address.toStdString();
        EXPECT_TRUE(url.fragment().isEmpty()) << address.toStdString();
        return QUrlQuery(url).queryItemValue(QStringLiteral("SessionID"), QUrl::FullyDecoded);
    };
    // The address part admits no quotes or angle brackets, so an ID that broke out of the
    // attribute would leave the line without a match.
    const QRegularExpression href(QStringLiteral("^<a href='([^'<>\"]*)'>[^<>]*</a><br>$"));
    for (const QString& id : hostile) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(sessionOf(UserListAddress(id)), id);
        EXPECT_EQ(sessionOf(ForumsAddress(id)), id);
        const QStringList lines = FavouritesPageText(id).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 15);
        // These seven lines are the links; the assertion on the size above keeps the indexes in
        // range.
        for (int i = 5; i <= 11; ++i) {
            const QRegularExpressionMatch link = href.match(lines[i]);
            ASSERT_TRUE(link.hasMatch()) << lines[i].toStdString();
            EXPECT_EQ(sessionOf(link.captured(1)), id) << lines[i].toStdString();
        }
    }
    // An ID of plain letters and digits must appear unescaped, which the decoding checks above
    // could not tell.
    EXPECT_EQ(UserListAddress(QStringLiteral("S1D")),
              QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost) +
                  QStringLiteral("/info/index.php?show=userlist&SessionID=S1D"));
}

TEST(TypedAddress, UsedAsTypedWithOnlyAMissingSchemeAdded) {
    const QList<QPair<QString, QString>> cases = {
        {"http://example.invalid/seite", "http://example.invalid/seite"},
        {"  https://a.invalid/x?q=1  ", "https://a.invalid/x?q=1"},
        {"example.invalid/seite", "http://example.invalid/seite"},
        {"ftp.example.invalid", "http://ftp.example.invalid"},  // no guessed ftp scheme
        {"localhost:8080/x", "http://localhost:8080/x"},        // a port, not a scheme
        {"localhost:8080", "http://localhost:8080"},
        {"about:blank", "about:blank"},
        {"mailto:anna@example.invalid", "mailto:anna@example.invalid"},
        {"file:///tmp/seite.html", "file:///tmp/seite.html"},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(TypedAddress(typed).toString(), expected) << typed.toStdString();
    }
    EXPECT_FALSE(TypedAddress(QStringLiteral("   ")).isValid());
}

TEST(WebStatusText, FollowsLoadingAndFallsBackFromAHoveredLink) {
    // One object goes through the whole sequence, so each expectation depends on the calls before
    // it.
    WebStatusText status;
    EXPECT_EQ(status.loadStarted(QUrl(QStringLiteral("http://a.invalid/"))),
              QStringLiteral("Seite wird geladen: http://a.invalid/"));
    EXPECT_EQ(status.linkHovered(QStringLiteral("http://a.invalid/link")),
              QStringLiteral("http://a.invalid/link"));
    // Loading goes on underneath: the link stays until the pointer leaves it.
    EXPECT_EQ(status.loadFinished(true), QStringLiteral("http://a.invalid/link"));
    // An empty link means the pointer has left. The text shown is the result of the
    // loadFinished(true) call that the link had covered.
    EXPECT_EQ(status.linkHovered(QString()), QStringLiteral("Fertig"));
    EXPECT_EQ(status.loadFinished(false), QStringLiteral("Seite konnte nicht geladen werden"));
    EXPECT_EQ(status.text(), QStringLiteral("Seite konnte nicht geladen werden"));
}

TEST(FrameReports, OnlyLinesWithTheViewsTokenReportAFrame) {
    const QString token = NewFrameReportToken();
    EXPECT_EQ(token.size(), 32);
    // Two calls must differ, so that one view's token does not fit another view's reports.
    EXPECT_NE(token, NewFrameReportToken());
    EXPECT_TRUE(FrameReportScript(token).contains(token));
    // A report is the token, one blank and the address; whatever follows that blank, here even the
    // trailing " 1", is returned unchanged.
    EXPECT_EQ(FrameReportAddress(token, token + QStringLiteral(" http://a.invalid/f 1")),
              QStringLiteral("http://a.invalid/f 1"));
    // Refused are a line without the token, the token with nothing behind it, and a token that is
    // not at the very start.
    for (const QString& line : {QStringLiteral("http://a.invalid/"), token,
                                QStringLiteral("x") + token + QStringLiteral(" http://a/"),
                                QStringLiteral(" ") + token + QStringLiteral(" http://a/")}) {
        EXPECT_TRUE(FrameReportAddress(token, line).isEmpty()) << line.toStdString();
    }
    // With an empty token the expected prefix would shrink to a single blank, and this line would
    // pass as a report; it must be refused.
    EXPECT_TRUE(FrameReportAddress(QString(), QStringLiteral(" http://a/")).isEmpty());
}

TEST_F(PagesTest, FavouritesFileIsPrivateEvenWhenAnOpenFileWasThere) {
    const QString file = dir.path() + QStringLiteral("/~favos.html");
    {
        // The inner scope closes the file, so the old text is on disk before the page is written
        // over it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer earlier page that must not survive in any part");
    }
    // Set explicitly because the mode of a newly created file depends on the umask; the group and
    // others can read the file at this point.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(WriteFavouritesPage(file, QStringLiteral("abc")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask removes the file type bits; what remains must be read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.startsWith("<html>\r\n"));
    // Old text left behind the new page would show here, as the file must end with the closing
    // tag.
    EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
    EXPECT_TRUE(bytes.contains("Profil \xe4ndern"));  // Windows-1252 like every file we write
}

TEST_F(PagesTest, FavouritesFileIsNeverWrittenThroughALink) {
    const QString target = dir.path() + QStringLiteral("/elsewhere.txt");
    const QString file = dir.path() + QStringLiteral("/~favos.html");
    // The link points to a file that does not exist, so writing through it would create that file;
    // its absence afterwards shows that nothing was written there.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()),
              0);
    EXPECT_FALSE(WriteFavouritesPage(file, QStringLiteral("abc")));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(PagesTest, AdsPageFramesTheAdvertisingAddress) {
    QString written;
    ASSERT_TRUE(WriteAdsPage(&written));
    EXPECT_EQ(written, path(QStringLiteral("ads.html")));
    QFile in(written);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString w = QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost);
    // The whole file is compared, so a changed blank or line end already fails the test.
    EXPECT_EQ(QString::fromLatin1(in.readAll()),
              "<html><head><title>VelmoraQX</title></head>\r\n"
              "<frameset border=0 frameborder=0 framespacing=0>\r\n"
              "<frame src=\"" +
                  w +
                  "/Adds/qxindex.php\" scrolling=no leftmargin=0 topmargin=0>\r\n"
                  "</frameset>\r\n"
                  "</html>\r\n");
}

TEST(RoomData, RoomListToleratesShortEntries) {
    // The byte 0x0b separates two entries. The first has no number, so its UserCount is 0; the
    // second begins with # and still counts as a room, with an empty Name.
    const QList<RoomListEntry> rooms = DecodeRoomList(QStringLiteral("xnur#zwei\x0b#abc"));
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].Name, QStringLiteral("nur"));
    EXPECT_EQ(rooms[0].UserCount, 0);
    EXPECT_EQ(rooms[1].Name, QString());
    EXPECT_TRUE(DecodeRoomList(QString()).isEmpty());
}

}  // namespace
