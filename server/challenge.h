#pragma once

#include <QString>
#include <QtGlobal>

// The login challenge proves that the peer knows the shared multiplier and mask: for the
// number sent and the nickname's length the answer is the integer part of
// |number| / (length * multiplier), exclusive-or the mask.
namespace challenge {

QString expectedAnswer(qint32 number, qsizetype nickLength, int multiplier, int mask);

}  // namespace challenge
