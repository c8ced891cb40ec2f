#pragma once

#include "conversation/documentpieces.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A small RTF reader written for the tests, independent of the writer: it tokenises groups,
// control words, control symbols, "\'xx" (Windows-1252) and "\uN" (with \uc skipping), reads
// the font and colour tables and collects the text with its character style.
struct RtfReadResult {
    bool ok = false;
    QString error;
    QList<QString> fonts;
    QList<QColor> colours;  // index 0 is the automatic colour (invalid QColor)
    QList<Line> lines;      // split at \par
};

RtfReadResult ReadRtf(const QByteArray& data);
