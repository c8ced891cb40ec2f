#pragma once

#include <QString>

// INI files in the classic profile format: "[section]" lines, "key=value" lines, Windows-1252
// text. Section and key names match without regard to case; blanks around names and values
// are not part of them, and a value enclosed in a pair of double quotes loses the quotes.
namespace inifile {

inline constexpr int kMaxValueLength = 1023;

// The value, or fallback when the file, section or key is missing; cut at 1,023 characters.
QString read(const QString& path, const QString& section, const QString& key,
             const QString& fallback);

// Writes through a temporary file and a rename, so an interrupted write leaves the old file.
bool write(const QString& path, const QString& section, const QString& key, const QString& value);

}  // namespace inifile
