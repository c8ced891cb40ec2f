#include "buildsettings.h"
#include "mainwindow/webpages.h"
#include "session/roomdata.h"
#include "support/programfolder.h"

#include <QFile>
#include <QFileInfo>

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
    EXPECT_EQ(lines[5],
              "<a href='" + w + "/info/index.php?show=userlist&SessionID=S1D'>Benutzer</a><br>");
    EXPECT_EQ(lines[8],
              "<a href='" + w + "/admin/sidlogin.php?SessionID=S1D'>Administration</a><br>");
    EXPECT_EQ(
        lines[11],
        "<a href='" + w + "/info/index.php?show=editprofil&SessionID=S1D'>Profil ändern</a><br>");
    EXPECT_EQ(lines[13], QStringLiteral("</html>"));
}

TEST_F(PagesTest, FavouritesFileIsPrivateEvenWhenAnOpenFileWasThere) {
    const QString file = dir.path() + QStringLiteral("/~favos.html");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("a much longer earlier page that must not survive in any part");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(WriteFavouritesPage(file, QStringLiteral("abc")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_TRUE(bytes.startsWith("<html>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
    EXPECT_TRUE(bytes.contains("Profil \xe4ndern"));  // Windows-1252 like every file we write
}

TEST_F(PagesTest, FavouritesFileIsNeverWrittenThroughALink) {
    const QString target = dir.path() + QStringLiteral("/elsewhere.txt");
    const QString file = dir.path() + QStringLiteral("/~favos.html");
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
    const QList<RoomListEntry> rooms = DecodeRoomList(QStringLiteral("xnur#zwei\x0b#abc"));
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[0].Name, QStringLiteral("nur"));
    EXPECT_EQ(rooms[0].UserCount, 0);
    EXPECT_EQ(rooms[1].Name, QString());
    EXPECT_TRUE(DecodeRoomList(QString()).isEmpty());
}

}  // namespace
