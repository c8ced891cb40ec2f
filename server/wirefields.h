#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Field access for the "#"-separated remainder of a protocol line.
namespace wire {

inline constexpr QChar kSeparator = QLatin1Char('#');
inline constexpr QChar kListSeparator = QChar(11);  // vertical tab between list entries

QStringList fields(const QString& remainder);
// The free text behind the first `leading` fields and their separators; nullopt when the
// remainder holds fewer separators than that, so a truncated line is never half-read.
std::optional<QString> textAfter(const QString& remainder, int leading);
// Strips what no line may carry onward: NUL bytes and a carriage return before the line feed.
QString cleanLine(QString line);

}  // namespace wire
