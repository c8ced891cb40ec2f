/*
 * Fills an OSVersionInfo from uname(2), reading the version numbers out of the kernel release
 * text; when uname fails, the OSQueryError is filled instead and the version numbers stay as they
 * were.
 */
#include "platform/osversion.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/utsname.h>

void parseKernelRelease(const QString& release, OSVersionInfo& info) {
    // A missing group captures an empty string, which toUInt turns into 0: "6.1.0-18-amd64" gives
    // 6, 1 and 0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    info.majorVersion = m.captured(1).toUInt();
    info.minorVersion = m.captured(2).toUInt();
    info.buildNumber = m.captured(3).toUInt();
}

bool queryOSVersion(OSVersionInfo& info, OSQueryError& error) {
    info.recordSize = kOSVersionRecordSize;
    info.servicePack = QString(128, QChar(0));
    struct utsname uts {};
    if (::uname(&uts) != 0) {
        // Copied first, because later library calls may overwrite errno.
        const int err = errno;
        error.number = err;
        error.description = QString::fromLocal8Bit(std::strerror(err));
        error.lastSystemError = err;
        error.source = QStringLiteral("modOSDetection");
        return false;
    }
    info.platformId = kPlatformIdLinux;
    parseKernelRelease(QString::fromLocal8Bit(uts.release), info);
    return true;
}
