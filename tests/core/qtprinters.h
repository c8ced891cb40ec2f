#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable failure messages: texts as quoted UTF-8, byte strings with their non-ASCII bytes as
// hex escapes (found by argument-dependent lookup, so they must live in Qt's namespace).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"';
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r') {
            *os << "\\r";
        } else if (u == '\n') {
            *os << "\\n";
        } else if (u < 0x20 || u >= 0x7F) {
            const char* digits = "0123456789ABCDEF";
            *os << "\\x" << digits[u >> 4] << digits[u & 15];
        } else {
            *os << c;
        }
    }
    *os << '"';
}
QT_END_NAMESPACE
