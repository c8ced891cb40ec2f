/*
 * Checks how a version record becomes a system id and a display name, how a kernel release string
 * fills such a record, and what happens when the query fails. OSDetection receives its query as a
 * function, so the tests pass in lambdas that report Windows versions or errors while running on
 * Linux. A successful query leads through the id to the name and leaves no other trace. A failed
 * one gives id 0, writes OSERROR.TXT into the program folder and shows one message box through the
 * recorded services.
 */
#include "app/osdetection.h"
#include "buildsettings.h"
#include "core/filehelpers.h"
#include "core/qtprinters.h"
#include "support/programfolder.h"

#include <QDate>

#include <sys/utsname.h>

#include <gtest/gtest.h>

namespace {

constexpr quint32 kWin32s = 0;
constexpr quint32 kWin9x = 1;
constexpr quint32 kWinNT = 2;

// The 9x family keeps major and minor version in the high word of the build-number field.
constexpr quint32 build9x(quint32 major, quint32 minor, quint32 build) {
    // The parts are not masked, so build must stay below 65536 and minor below 256 or they spill
    // into the next field. For 4, 10, 2222 the sum is 67108864 + 655360 + 2222 = 67766446.
    return (major << 24) | (minor << 16) | build;
}

OSVersionInfo version(quint32 platform, quint32 major, quint32 minor, quint32 build) {
    OSVersionInfo info;
    info.recordSize = kOSVersionRecordSize;
    info.platformId = platform;
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = build;
    // 128 NUL characters stand for an empty service pack in a field of fixed length.
    info.servicePack = QString(128, QChar(0));
    return info;
}

// Makes a query that always succeeds with the given record and leaves the error alone. The record
// is captured by value, because callers pass a temporary that is gone before the query runs.
OSDetection::Query reporting(const OSVersionInfo& info) {
    return [info](OSVersionInfo& out, OSQueryError&) {
        out = info;
        return true;
    };
}

// One row serves two tests: the version numbers go in, and the id and the name are what must come
// out. The first member only labels a failure.
struct Classification {
    const char* system;
    quint32 platform, major, minor, build;
    // 0 means that the system was not recognised; the other ids run from 1 to 9.
    quint8 id;
    const char* name;  // as OperatingSystemName gives it
};

// The rows show which fields count for each platform. On NT, major version 4 ignores the minor
// one, while major version 5 is recognised only with minor 0 or 1. On 9x both must fit, and for
// 4.10 the low 16 bits of the build decide: 67766222 holds 1998 and gives id 4, while 2183 and
// 2222 give id 5. Win32s ignores the version altogether. Linux stays at 0 whatever its version, so
// kernel 5.1 is not taken for Windows XP.
const Classification kTable[] = {
    {"Windows XP", kWinNT, 5, 1, 2600, 9, "Windows XP (Build 2600)"},
    {"Windows 2000", kWinNT, 5, 0, 2195, 8, "Windows 2000 (Build 2195)"},
    {"Windows NT 4", kWinNT, 4, 0, 1381, 7, "Windows NT 4 (Build 1381)"},
    {"NT 4 with another minor", kWinNT, 4, 10, 1, 7, "Windows NT 4 (Build 1)"},
    {"Windows NT 3.51", kWinNT, 3, 51, 1057, 2, "Windows NT 3 (Build 1057)"},
    {"Server 2003", kWinNT, 5, 2, 3790, 0, "???"},
    {"Vista", kWinNT, 6, 0, 6000, 0, "???"},
    {"NT 6.1", kWinNT, 6, 1, 7601, 0, "???"},
    {"NT 5.3", kWinNT, 5, 3, 0, 0, "???"},
    // The name shows the whole build-number field, high word included.
    {"Windows 95", kWin9x, 4, 0, build9x(4, 0, 950), 3, "Windows 95 (Build 67109814)"},
    {"Windows 98", kWin9x, 4, 10, build9x(4, 10, 1998), 4, "Windows 98 (Build 67766222)"},
    {"Windows 98 SE", kWin9x, 4, 10, build9x(4, 10, 2222), 5, "Windows 98 SE (Build 67766446)"},
    {"Windows 98, other build", kWin9x, 4, 10, build9x(4, 10, 2183), 5,
     "Windows 98 SE (Build 67766407)"},
    {"Windows 98, bare build", kWin9x, 4, 10, 1998, 4, "Windows 98 (Build 1998)"},
    {"Windows ME", kWin9x, 4, 90, build9x(4, 90, 3000), 6, "Windows ME (Build 73010104)"},
    {"9x 4.3", kWin9x, 4, 3, build9x(4, 3, 1), 0, "???"},
    {"9x 5.0", kWin9x, 5, 0, 0, 0, "???"},
    {"9x 3.10", kWin9x, 3, 10, 0, 0, "???"},
    {"Win32s", kWin32s, 3, 10, 0, 1, "Win32s/Windows 3.1 (Build 0)"},
    {"Win32s with a build", kWin32s, 1, 30, 159, 1, "Win32s/Windows 3.1 (Build 159)"},
    {"Linux 5.1", kPlatformIdLinux, 5, 1, 0, 0, "???"},
    {"Linux 4.19", kPlatformIdLinux, 4, 19, 316, 0, "???"},
    {"Linux 6.1", kPlatformIdLinux, 6, 1, 0, 0, "???"},
    {"platform 0xFFFFFFFF", 0xFFFFFFFFu, 4, 0, 0, 0, "???"},
};

TEST(OSClassification, FollowsTheTable) {
    for (const Classification& c : kTable) {
        SCOPED_TRACE(c.system);
        EXPECT_EQ(ClassifyOperatingSystem(version(c.platform, c.major, c.minor, c.build)).id, c.id);
    }
}

TEST(OSClassification, DisplayNames) {
    // The position in this list is the id, so the order must match the ids in kTable.
    const char* const names[] = {
        "???",           "Win32s/Windows 3.1", "Windows NT 3", "Windows 95",   "Windows 98",
        "Windows 98 SE", "Windows ME",         "Windows NT 4", "Windows 2000", "Windows XP"};
    for (quint8 id = 0; id < 10; ++id) {
        EXPECT_EQ(OperatingSystemDisplayName(id), QLatin1String(names[id]));
    }
}

// Adds nothing of its own; it gives the tests the services and the program folder that the
// OSDetection constructor takes.
class OSDetectionTest : public ProgramFolderTest {};

TEST_F(OSDetectionTest, NameCarriesTheBuildNumberOfTheQuery) {
    for (const Classification& c : kTable) {
        SCOPED_TRACE(c.system);
        // A fresh object for each row keeps a result from one row out of the next.
        OSDetection detection(services, App().ProgramFolder,
                              reporting(version(c.platform, c.major, c.minor, c.build)));
        EXPECT_EQ(detection.DetectOperatingSystem(), c.id);
        EXPECT_EQ(detection.OSBuildNumber(), c.build);
        EXPECT_EQ(detection.OperatingSystemName(), QLatin1String(c.name));
    }
    EXPECT_TRUE(services.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("OSERROR.TXT"))));
}

TEST(KernelRelease, GivesMajorMinorAndPatchLevel) {
    struct Case {
        const char* release;
        quint32 major, minor, build;
    };
    // Parts that are missing or not numeric count as 0, and whatever follows the third number is
    // ignored: "5.10.197-1" gives 5, 10 and 197, and the 3 of "-rc3" does not get into the patch
    // level.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.10.197-1", 5, 10, 197},
        {"4.19", 4, 19, 0},
        {"6.8.0-rc3", 6, 8, 0},
        {"3", 3, 0, 0},
        {"", 0, 0, 0},
        {"kernel", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        OSVersionInfo info;
        parseKernelRelease(QLatin1String(c.release), info);
        EXPECT_EQ(info.majorVersion, c.major);
        EXPECT_EQ(info.minorVersion, c.minor);
        EXPECT_EQ(info.buildNumber, c.build);
    }
}

TEST(KernelRelease, QueryFillsTheRecordFromThisSystem) {
    OSVersionInfo info;
    OSQueryError error;
    ASSERT_TRUE(queryOSVersion(info, error));
    struct utsname uts {};
    ASSERT_EQ(::uname(&uts), 0);
    // The expected numbers come from the running kernel through the same parser, so this test
    // shows that the query uses uname's release text; the table above covers the parsing itself.
    OSVersionInfo expected;
    parseKernelRelease(QString::fromLocal8Bit(uts.release), expected);
    EXPECT_EQ(info.recordSize, kOSVersionRecordSize);
    EXPECT_EQ(info.platformId, kPlatformIdLinux);
    // The numbers vary with the machine, but a Linux record has to classify as 0 on each of them.
    EXPECT_EQ(ClassifyOperatingSystem(info).id, 0);
    EXPECT_EQ(info.majorVersion, expected.majorVersion);
    EXPECT_EQ(info.minorVersion, expected.minorVersion);
    EXPECT_EQ(info.buildNumber, expected.buildNumber);
}

// The report and the message when the platform cannot be asked.
class OSErrorReportTest : public ProgramFolderTest {
protected:
    QString report() const { return path(QStringLiteral("OSERROR.TXT")); }

    void expectErrorBox(const QString& description, qint32 lastError) {
        // Exactly one box is allowed, so a failure reported twice is caught. A mismatch leaves
        // this helper before first() is called on a list that may be empty.
        ASSERT_EQ(services.boxes.size(), 1);
        const RecordingServices::Box& box = services.boxes.first();
        // The arg call binds to the middle literal alone, so a percent sign in the description
        // could not be mistaken for the placeholder.
        EXPECT_EQ(box.text,
                  QStringLiteral("Ihr Betriebssystem konnte nicht ermittelt werden (Fehler: \"") +
                      description +
                      QStringLiteral("\", \"%1\"). Senden Sie bitte die Datei "
                                     "OSERROR.TXT an ")
                          .arg(lastError) +
                      QLatin1String(buildsettings::kSupportMail) +
                      QStringLiteral(", damit der Fehler behoben werden kann (auch wenn Sie das "
                                     "in einer alten Version schon einmal getan haben)!"));
        EXPECT_EQ(box.icon, IPlatformServices::Icon::Error);
        EXPECT_EQ(box.buttons, IPlatformServices::Buttons::Ok);
        EXPECT_EQ(box.title, QStringLiteral("Fehler"));
    }

    // The report's lines; the date is checked against the days around the call.
    void expectReport(const QStringList& expected, const QDate& before, const QDate& after) {
        const QByteArray bytes = readBytes(report());
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        QList<QByteArray> raw = bytes.split('\n');
        // The text ends in a line feed, so the split yields an empty last piece that is not a line
        // of the report.
        raw.removeLast();
        // 17 is the number of entries reportLines returns. The check must come before the access
        // by index below, and it also fails if parts of an older report remain.
        ASSERT_EQ(raw.size(), 17);
        QStringList lines;
        for (const QByteArray& line : raw) {
            ASSERT_TRUE(line.endsWith('\r')) << line.toStdString();
            lines << QString::fromLatin1(line.chopped(1));
        }
        const QString date = lines.at(3);
        // Midnight may pass between the two readings, so either date is accepted.
        EXPECT_TRUE(
            date == QStringLiteral("Datum: ") + before.toString(QStringLiteral("dd.MM.yyyy")) ||
            date == QStringLiteral("Datum: ") + after.toString(QStringLiteral("dd.MM.yyyy")))
            << date.toStdString();
        // The date has been checked by now; putting the expected placeholder in its place lets the
        // two lists be compared as a whole.
        lines[3] = expected.at(3);
        EXPECT_EQ(lines, expected);
    }
};

// Builds the expected report in file order. Values are passed as finished text, so the tests also
// fix how numbers are printed. The entry at index 3 is a placeholder that expectReport swaps in
// for the real date, so the two must keep the same position.
QStringList reportLines(const QString& position, const QString& number, const QString& description,
                        const QString& lastError, const QString& source, const QString& size,
                        const QString& major, const QString& minor, const QString& build,
                        const QString& platform, const QString& servicePack) {
    return {
        QStringLiteral("--Start des Fehlerberichts--"),
        QStringLiteral("Betriebssystem konnte nicht ermittelt werden."),
        QStringLiteral("Programm: VelmoraQX 0.5.0a (10050)"),
        QStringLiteral("Datum: (checked separately)"),
        QStringLiteral("Position: ") + position,
        QStringLiteral("Err.Number: ") + number,
        QStringLiteral("Err.Description: ") + description,
        QStringLiteral("Err.LastDllError: ") + lastError,
        QStringLiteral("Err.Source: ") + source,
        QStringLiteral("sizeof(OSVERSIONINFO): 148"),
        QStringLiteral("OSVERSIONINFO.dwOSVersionInfoSize: ") + size,
        QStringLiteral("OSVERSIONINFO.dwMajorVersion: ") + major,
        QStringLiteral("OSVERSIONINFO.dwMinorVersion: ") + minor,
        QStringLiteral("OSVERSIONINFO.dwBuildNumber: ") + build,
        QStringLiteral("OSVERSIONINFO.dwPlatformId: ") + platform,
        QStringLiteral("OSVERSIONINFO.szCSDVersion: ") + servicePack,
        QStringLiteral("--Ende des Fehlerberichts--"),
    };
}

TEST_F(OSErrorReportTest, FailedQueryWritesTheReportAndTellsTheUser) {
    // An older, longer report is replaced, not extended.
    ASSERT_TRUE(writeBytes(report(), QByteArray(4000, 'x') + "\r\n"));
    // This query sets only the error and leaves the record as OSDetection handed it over. The
    // report must therefore show size 148, zeros and an empty service pack. The position "2" is
    // not set here either, so it comes from OSDetection itself.
    OSDetection detection(services, App().ProgramFolder, [](OSVersionInfo&, OSQueryError& error) {
        error.number = 5;
        error.description = QStringLiteral("Zugriff verweigert");
        error.lastSystemError = 1234;
        error.source = QStringLiteral("modOSDetection");
        return false;
    });
    const QDate before = QDate::currentDate();
    EXPECT_EQ(detection.DetectOperatingSystem(), 0);
    const QDate after = QDate::currentDate();

    expectReport(
        reportLines(QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("Zugriff verweigert"),
                    QStringLiteral("1234"), QStringLiteral("modOSDetection"), QStringLiteral("148"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), QString()),
        before, after);
    // The box quotes the description and the last system error, 1234; the error number 5 appears
    // only in the report.
    expectErrorBox(QStringLiteral("Zugriff verweigert"), 1234);
}

TEST_F(OSErrorReportTest, ReportShowsWhatTheQueryFilledInAsWindows1252) {
    OSDetection detection(services, App().ProgramFolder,
                          [](OSVersionInfo& info, OSQueryError& error) {
                              // The record is filled although the query fails, and the report has
                              // to show these values rather than zeros.
                              info.majorVersion = 4;
                              info.minorVersion = 10;
                              info.buildNumber = build9x(4, 10, 2222);
                              info.platformId = 1;
                              // The text has 7 + 1 + 6 + 114 = 128 characters with a NUL in the
                              // middle. The report must drop the NULs instead of stopping at the
                              // first one, which gives "ServicePack 1".
                              info.servicePack = QStringLiteral("Service") + QChar(0) +
                                                 QStringLiteral("Pack 1") + QString(114, QChar(0));
                              // A negative number has to appear with its sign, not as a large
                              // unsigned value.
                              error.number = -2147024891;
                              error.description = QStringLiteral("Gerät nicht bereit");
                              error.lastSystemError = 21;
                              error.source = QStringLiteral("GetVersionExA");
                              return false;
                          });
    const QDate before = QDate::currentDate();
    EXPECT_EQ(detection.OperatingSystemName(), QStringLiteral("???"));
    const QDate after = QDate::currentDate();

    // Checks the raw byte: in UTF-8 the "ä" would take two bytes instead of the single 0xE4.
    EXPECT_TRUE(readBytes(report()).contains("Err.Description: Ger\xE4t nicht bereit\r\n"));
    expectReport(
        reportLines(QStringLiteral("2"), QStringLiteral("-2147024891"),
                    QStringLiteral("Gerät nicht bereit"), QStringLiteral("21"),
                    QStringLiteral("GetVersionExA"), QStringLiteral("148"), QStringLiteral("4"),
                    QStringLiteral("10"), QString::number(build9x(4, 10, 2222)),
                    QStringLiteral("1"), QStringLiteral("ServicePack 1")),
        before, after);
    expectErrorBox(QStringLiteral("Gerät nicht bereit"), 21);
}

}  // namespace
