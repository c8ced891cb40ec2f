#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

// The tag text in which the search and update services answer, and the percent and entity
// codings that go with it. Positions follow the services' original 16-bit client: a marker
// that starts beyond the 32767th character counts as missing.

// The text between the first "<name>" and the first "</name>" after it; empty when either
// marker is missing (or lies beyond the 16-bit position range).
QString GetTagValue(const QString& text, const QString& name);

// "%" "+" and blank first, then every other Windows-1252 character except 0-9 A-Z a-z as
// "%" + two hex digits; characters without a Windows-1252 byte stay as they are.
QString URLEncode(const QString& text);
// Each "%" followed by two hex digits becomes that Windows-1252 character; a "%" without two
// hex digits after it stays as it is.
QString URLDecode(const QString& text);
// &gt; &lt; &amp; &quote; &apos;, in that order, each replaced once.
QString HTMLReplace(const QString& text);
// Upper-case hex, at least two digits.
QString DoubleHex(qint32 number);

// GetTagValue for many names of one text: the text is scanned once, so a block that claims
// thousands of numbered results costs one pass rather than one search per result. Gives
// exactly what GetTagValue gives.
class TagIndex {
public:
    explicit TagIndex(const QString& text);
    QString value(const QString& name) const;

private:
    QString text_;
    QHash<QString, qsizetype> firstOpen_;
    QHash<QString, QList<qsizetype>> closes_;  // ascending
};
