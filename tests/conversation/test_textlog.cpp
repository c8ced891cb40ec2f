/*
 * Writes chat lines through the text log into a temporary folder and reads the resulting files
 * back as UTF-8, comparing their whole content. The date of an appended line picks its file, so
 * fixed times let the tests name the path in advance.
 */
#include "conversation/textlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(TextLogTest, OneUtf8FilePerDayWithTimedLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TextLog log(dir.path(), logpaths::LogKind::Channel, QStringLiteral("Plauderecke"));
    const QDateTime evening(QDate(2026, 12, 15), QTime(23, 59, 58));
    log.append(evening, QStringLiteral("<anna> grüß dich"));
    log.append(evening.addSecs(1), QStringLiteral("<bob> zwei\nZeilen"));
    // 23:59:58 plus 3 seconds is 00:00:01 of the 16th, so the same object has to change files
    // between two appends.
    log.append(evening.addSecs(3), QStringLiteral("<anna> neuer Tag"));

    const QString first = dir.path() + QStringLiteral("/logs/channels/Plauderecke/2026-12-15.txt");
    EXPECT_EQ(log.pathFor(QDate(2026, 12, 15)), first);
    // A line break in chat text cannot forge a line of its own.
    EXPECT_EQ(readAll(first),
              QStringLiteral("[23:59:58] <anna> grüß dich\n[23:59:59] <bob> zwei Zeilen\n"));
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/logs/channels/Plauderecke/2026-12-16.txt")),
              QStringLiteral("[00:00:01] <anna> neuer Tag\n"));
}

TEST(TextLogTest, AppendsToWhatTheDayAlreadyHolds) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 1, 2), QTime(8, 0));
    TextLog(dir.path(), logpaths::LogKind::Dialog, QStringLiteral("bob")).append(when, "eins");
    // A fresh object for the same name and day: "eins" survives only if the existing file is
    // extended, not truncated.
    TextLog(dir.path(), logpaths::LogKind::Dialog, QStringLiteral("bob")).append(when, "zwei");
    EXPECT_EQ(readAll(dir.path() + QStringLiteral("/logs/dias/bob/2026-01-02.txt")),
              QStringLiteral("[08:00:00] eins\n[08:00:00] zwei\n"));
}

TEST(TextLogTest, HostileNamesStayInsideTheLogFolderAndFailuresAreAbsorbed) {
    QTemporaryDir dir;
    TextLog log(dir.path(), logpaths::LogKind::Channel, QStringLiteral("../../etc"));
    // Taken as path steps, logs/channels/../../etc would end at etc directly in the temporary
    // folder, where the last check looks.
    log.append(QDateTime(QDate(2026, 1, 2), QTime(8, 0)), QStringLiteral("x"));
    EXPECT_TRUE(log.pathFor(QDate(2026, 1, 2)).startsWith(dir.path() + "/logs/channels/"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/etc")));

    TextLog nowhere(QStringLiteral("/proc/no-such-folder"), logpaths::LogKind::Channel,
                    QStringLiteral("Lobby"));
    nowhere.append(QDateTime::currentDateTime(), QStringLiteral("geht verloren, ohne Absturz"));
}

}  // namespace
