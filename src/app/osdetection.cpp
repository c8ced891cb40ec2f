/*
 * Asks for the system's version record, reduces it to a small id, and reports in German when the
 * query fails. DetectOperatingSystem runs the query given to the constructor; on success it keeps
 * the build number and classifies the record, on failure it hands the record to reportError, which
 * writes OSERROR.TXT and shows an error box. OperatingSystemName detects anew on each call, so a
 * failing query brings up the box each time. The build number stays 0 until a detection has
 * succeeded.
 */
#include "app/osdetection.h"

#include "app/misc.h"
#include "buildsettings.h"
#include "platform/cp1252.h"
#include "platform/services.h"

#include <QSaveFile>
#include <QStringList>

namespace {

// Each pair is the id and the position. Major versions 4 and 3 match with whatever minor version,
// while 5 needs minor 0 or 1; other versions, such as 6.0, end as unknown.
OSClassification classifyNT(const OSVersionInfo& v) {
    const quint32 major = v.majorVersion;
    const quint32 minor = v.minorVersion;
    if (major == 5 && minor == 1) return {9, 7};
    if (major == 5 && minor == 0) return {8, 8};
    if (major == 4) return {7, 9};
    if (major == 3) return {2, 10};
    return {0, 20};
}

OSClassification classify9x(const OSVersionInfo& v) {
    const quint32 major = v.majorVersion;
    const quint32 minor = v.minorVersion;
    // Windows 9x repeats the major and minor version in the high word of the build number, so only
    // the low word can be compared: 0x040A08AE becomes 0x08AE, which is 2222.
    const quint32 build = v.buildNumber & 0xFFFF;
    if (major == 4 && minor == 0) return {3, 13};
    if (major == 4 && minor == 10 && build == 1998) return {4, 14};
    if (major == 4 && minor == 10 && build == 2222) return {5, 15};
    // Must stay behind the two exact builds, as it takes the remaining 4.10 systems. They share id
    // 5 with build 2222 but carry a position of their own.
    if (major == 4 && minor == 10) return {5, 215};
    if (major == 4 && minor == 90) return {6, 16};
    return {0, 20};
}

}  // namespace

OSClassification ClassifyOperatingSystem(const OSVersionInfo& info) {
    // The platform has to be settled first because version numbers overlap: 4.0 is Windows NT 4 on
    // platform 2 but Windows 95 on platform 1.
    switch (info.platformId) {
        case 2: return classifyNT(info);
        case 1: return classify9x(info);
        case 0: return {1, 18};
        default: return {0, 19};
    }
}

QString OperatingSystemDisplayName(quint8 id) {
    static const char* const names[] = {
        "???",           "Win32s/Windows 3.1", "Windows NT 3", "Windows 95",   "Windows 98",
        "Windows 98 SE", "Windows ME",         "Windows NT 4", "Windows 2000", "Windows XP",
    };
    // The limit must match the number of names in the table; an id of 10 or more gets the same
    // text as 0.
    return QString::fromLatin1(id < 10 ? names[id] : names[0]);
}

// The services are kept by reference and must outlive this object.
OSDetection::OSDetection(IPlatformServices& services, QString reportFolder, Query query)
    : services_(services), reportFolder_(std::move(reportFolder)), query_(std::move(query)) {}

quint8 OSDetection::DetectOperatingSystem() {
    // The record is prepared before the platform is asked, so a report of a failed query shows
    // the record size and an empty service-pack text rather than zeros.
    OSVersionInfo info;
    info.recordSize = kOSVersionRecordSize;
    info.servicePack = QString(128, QChar(0));
    OSQueryError error;
    // A failed query returns 0, the same id as an unrecognised system, and leaves the build number
    // of an earlier detection in place.
    if (!query_(info, error)) {
        reportError(info, 2, error);
        return 0;
    }
    buildNumber_ = info.buildNumber;
    return ClassifyOperatingSystem(info).id;
}

QString OSDetection::OperatingSystemName() {
    const quint8 id = DetectOperatingSystem();
    if (id == 0) {
        return QStringLiteral("???");
    }
    return OperatingSystemDisplayName(id) + QStringLiteral(" (Build ") +
           QString::number(buildNumber_) + QLatin1Char(')');
}

QStringList OSDetection::ErrorReportLines(const OSVersionInfo& info, int position,
                                          const OSQueryError& error, const QDate& today) {
    // The prepared record holds 128 NUL characters here, which would otherwise end up in the
    // report file.
    QString servicePack = info.servicePack;
    servicePack.remove(QChar(0));
    return {
        QStringLiteral("--Start des Fehlerberichts--"),
        QStringLiteral("Betriebssystem konnte nicht ermittelt werden."),
        QStringLiteral("Programm: VelmoraQX %1 (%2)")
            .arg(QLatin1String(buildsettings::kVersionText))
            .arg(buildsettings::kVersionNumber),
        QStringLiteral("Datum: ") + ShortDateText(today),
        QStringLiteral("Position: %1").arg(position),
        QStringLiteral("Err.Number: %1").arg(error.number),
        QStringLiteral("Err.Description: ") + error.description,
        QStringLiteral("Err.LastDllError: %1").arg(error.lastSystemError),
        QStringLiteral("Err.Source: ") + error.source,
        QStringLiteral("sizeof(OSVERSIONINFO): %1").arg(kOSVersionRecordSize),
        QStringLiteral("OSVERSIONINFO.dwOSVersionInfoSize: %1").arg(info.recordSize),
        QStringLiteral("OSVERSIONINFO.dwMajorVersion: %1").arg(info.majorVersion),
        QStringLiteral("OSVERSIONINFO.dwMinorVersion: %1").arg(info.minorVersion),
        QStringLiteral("OSVERSIONINFO.dwBuildNumber: %1").arg(info.buildNumber),
        QStringLiteral("OSVERSIONINFO.dwPlatformId: %1").arg(info.platformId),
        QStringLiteral("OSVERSIONINFO.szCSDVersion: ") + servicePack,
        QStringLiteral("--Ende des Fehlerberichts--"),
    };
}

void OSDetection::reportError(const OSVersionInfo& info, int position, const OSQueryError& error) {
    const QStringList lines = ErrorReportLines(info, position, error, QDate::currentDate());
    // QSaveFile replaces an existing report only at commit(), so a write that breaks off leaves
    // the old one intact.
    QSaveFile file(reportFolder_ + QStringLiteral("/OSERROR.TXT"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(cp1252::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
        file.commit();
    }
    const QChar q = QLatin1Char('"');
    services_.messageBox(
        QStringLiteral("Ihr Betriebssystem konnte nicht ermittelt werden (Fehler: ") + q +
            error.description + q + QStringLiteral(", ") + q +
            QString::number(error.lastSystemError) + q +
            QStringLiteral("). Senden Sie bitte die Datei OSERROR.TXT an ") +
            QLatin1String(buildsettings::kSupportMail) +
            QStringLiteral(", damit der Fehler behoben werden kann (auch wenn Sie das in einer "
                           "alten Version schon einmal getan haben)!"),
        IPlatformServices::Icon::Error, IPlatformServices::Buttons::Ok, QStringLiteral("Fehler"));
}
