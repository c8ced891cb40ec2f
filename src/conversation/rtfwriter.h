#pragma once

#include <QByteArray>
#include <QStringView>

class QTextDocument;

// Our own RTF writer for transcripts. The output is plain 7-bit RTF: a font table and a colour
// table built from the document, then every text fragment with its font, size, bold, italic,
// underline and colour. Text is data: "\", "{", "}" and every non-ASCII character are escaped
// ("\'xx" in Windows-1252, "\uN?" for characters outside it), so no chat line can start an RTF
// control word or group.
namespace rtf {

QByteArray WriteDocument(const QTextDocument& document);

// Appends text as escaped RTF data.
void AppendEscaped(QByteArray& out, QStringView text);

}  // namespace rtf
