/*
 * Builds the addresses of the service's web pages and writes two small HTML pages to disk.
 * Addresses that need the session ID end with it in percent-encoded form; the page texts are
 * joined with CR LF and turned into Windows-1252 when written. The advertising page holds no
 * session ID and goes through QFile, while the favourites page carries it and is written through a
 * POSIX descriptor that controls the file's rights.
 */
#include "mainwindow/webpages.h"

#include "app/appstate.h"
#include "buildsettings.h"
#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString joinLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

// The session ID comes from the server: inside an address it is percent-encoded, so that it can
// neither end the query value nor the quoted attribute of a link that carries the address.
QString encodedSessionId(const QString& sessionId) {
    // Only letters, digits and the characters - . _ ~ stay as they are: "a&b'" becomes "a%26b%27".
    return QString::fromLatin1(QUrl::toPercentEncoding(sessionId));
}

// write() may take fewer bytes than asked, so the loop goes on from `done` until the buffer is
// used up; an error or a zero count ends it with false. Empty input succeeds without a call.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

QString WebHostAddress() {
    return QStringLiteral("http://") + QString::fromLatin1(buildsettings::kWebHost);
}

QString UserListAddress(const QString& sessionId) {
    return WebHostAddress() + QStringLiteral("/info/index.php?show=userlist&SessionID=") +
           encodedSessionId(sessionId);
}

QString ForumsAddress(const QString& sessionId) {
    return WebHostAddress() + QStringLiteral("/foren/?SessionID=") + encodedSessionId(sessionId);
}

QString AdsFrameAddress() {
    return WebHostAddress() + QStringLiteral("/Adds/qxindex.php");
}

// The German start page of the web search the original client offered.
QString SearchStartAddress() {
    return QStringLiteral("https://www.google.de/");
}

QString AdsPageText() {
    return joinLines({
        QStringLiteral("<html><head><title>VelmoraQX</title></head>"),
        QStringLiteral("<frameset border=0 frameborder=0 framespacing=0>"),
        QStringLiteral("<frame src=\"") + AdsFrameAddress() +
            QStringLiteral("\" scrolling=no leftmargin=0 topmargin=0>"),
        QStringLiteral("</frameset>"),
        QStringLiteral("</html>"),
    });
}

QString FavouritesPageText(const QString& sessionId) {
    const QString w = WebHostAddress();
    const QString s = encodedSessionId(sessionId).toHtmlEscaped();
    // The session ID is appended straight to the path, so a path passed here must end in
    // "SessionID=".
    const auto link = [&](const QString& path, const QString& text) {
        return QStringLiteral("<a href='") + w + path + s + QStringLiteral("'>") + text +
               QStringLiteral("</a><br>");
    };
    return joinLines({
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<title>Favoriten</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body bgcolor=white text=black link=red alink=yellow vlink=red>"),
        link(QStringLiteral("/info/index.php?show=userlist&SessionID="),
             QStringLiteral("Benutzer")),
        link(QStringLiteral("/foren/?SessionID="), QStringLiteral("Foren")),
        link(QStringLiteral("/mail/?SessionID="), QStringLiteral("Mail")),
        link(QStringLiteral("/admin/sidlogin.php?SessionID="), QStringLiteral("Administration")),
        link(QStringLiteral("/hilfe/?SessionID="), QStringLiteral("Hilfe")),
        link(QStringLiteral("/login/index.php?action=options&SessionID="),
             QStringLiteral("Einstellungen")),
        link(QStringLiteral("/info/index.php?show=editprofil&SessionID="),
             QStringLiteral("Profil ändern")),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    });
}

bool WriteAdsPage(QString* path) {
    const QString file = ProgramFile(QStringLiteral("ads.html"));
    // Set before the file is opened, so the caller learns the path even when writing fails.
    if (path) {
        *path = file;
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = cp1252::encode(AdsPageText());
    return out.write(bytes) == bytes.size();
}

QString FavouritesPagePath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt returns an empty string when it finds no usable runtime folder; the system's temporary
    // folder then serves.
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(QStringLiteral("~favos.html"));
}

bool WriteFavouritesPage(const QString& path, const QString& sessionId) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links in
    // the folders before it are still followed. The mode argument counts only when the file is
    // created.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    // An older file may have been created with wider rights; the page carries the session ID.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // Runs only after the rights are set, so the session ID is not written when fchmod() failed.
    ok = ok && writeAll(fd, cp1252::encode(FavouritesPageText(sessionId)));
    // close() stands left of the && so that it also runs after a failed step; otherwise the
    // descriptor would leak.
    ok = (::close(fd) == 0) && ok;
    return ok;
}
