#pragma once

#include "platform/osversion.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class IPlatformServices;

// Classifies the running system into the small id the rest of the program uses:
// 0 unknown, 1 Win32s, 2 NT 3, 3 Windows 95, 4 Windows 98, 5 Windows 98 SE, 6 Windows ME,
// 7 NT 4, 8 Windows 2000, 9 Windows XP.
struct OSClassification {
    quint8 id = 0;
    int position = 0;  // the last step reached, for the error report
};

OSClassification ClassifyOperatingSystem(const OSVersionInfo& info);
QString OperatingSystemDisplayName(quint8 id);

class OSDetection {
public:
    using Query = std::function<bool(OSVersionInfo&, OSQueryError&)>;

    // reportFolder: where OSERROR.TXT is written when the query fails.
    OSDetection(IPlatformServices& services, QString reportFolder, Query query = queryOSVersion);

    quint8 DetectOperatingSystem();
    // The display name with " (Build n)", or "???" alone for an unknown system.
    QString OperatingSystemName();
    quint32 OSBuildNumber() const { return buildNumber_; }

    // The report lines (without line ends) for a failure at the given step.
    static QStringList ErrorReportLines(const OSVersionInfo& info, int position,
                                        const OSQueryError& error, const QDate& today);

private:
    void reportError(const OSVersionInfo& info, int position, const OSQueryError& error);

    IPlatformServices& services_;
    QString reportFolder_;
    Query query_;
    quint32 buildNumber_ = 0;
};
