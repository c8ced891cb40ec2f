#pragma once

#include <QString>
#include <QtGlobal>

// The operating-system version record in the classic layout that the OS classification reads.
struct OSVersionInfo {
    quint32 recordSize = 0;
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    quint32 platformId = 0;
    QString servicePack;  // padded with zero characters like the fixed-size original
};

struct OSQueryError {
    qint32 number = 0;
    QString description;
    qint32 lastSystemError = 0;
    QString source;
};

inline constexpr quint32 kOSVersionRecordSize = 148;

// Linux has a platform id of its own: with the NT id, kernels 3.x to 5.1 would pass for
// Windows NT 3, NT 4, 2000 or XP.
inline constexpr quint32 kPlatformIdLinux = 3;

// Fills the record from uname(2): platform id kPlatformIdLinux, major and minor from the kernel
// release, build number from its patch level. False (and the error) when the system cannot be
// asked.
bool queryOSVersion(OSVersionInfo& info, OSQueryError& error);

// The numbers of a kernel release text such as "6.1.0-18-amd64".
void parseKernelRelease(const QString& release, OSVersionInfo& info);
