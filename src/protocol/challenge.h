#pragma once

#include <QString>

#include <optional>

// The answer line to the server's challenge number: ">" + K + "#" + (int(|n| / (len * K)) xor M).
// No answer exists for an empty nickname.
std::optional<QString> challengeAnswer(qint32 challenge, qsizetype nickLength, int multiplier,
                                       int mask);
