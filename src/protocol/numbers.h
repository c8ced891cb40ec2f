#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The one place where number fields from the wire are read. Plain decimal with an optional
// leading minus; anything else (blanks, hex, overflow of the target width) is no number.
namespace wirenum {

std::optional<qint32> toInt32(QStringView text);
std::optional<qint16> toInt16(QStringView text);

}  // namespace wirenum
