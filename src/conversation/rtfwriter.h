#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <QStringView>

class QTextDocument;
class QTextFragment;

// Our own RTF writer for transcripts. The output is plain 7-bit RTF: a font table and a colour
// table built from the document, then every text fragment with its font, size, bold, italic,
// underline and colour. Text is data: "\", "{", "}" and every non-ASCII character are escaped
// ("\'xx" in Windows-1252, "\uN?" for characters outside it), so no chat line can start an RTF
// control word or group.
namespace rtf {

// Writes a document that only grows at its end: each update() writes only the blocks added
// since the last one (and that last block again, in case it grew), so saving a long transcript
// again costs what was added, not its whole length. The file is header() + body() + trailer(),
// byte for byte what WriteDocument gives for the same document.
class AppendingWriter {
public:
    AppendingWriter();

    void update(const QTextDocument& document);

    // The font and colour tables: they only grow, so they are built at each save.
    QByteArray header() const;
    const QByteArray& body() const { return body_; }
    static QByteArray trailer();
    QByteArray rtf() const;

private:
    struct CharState {
        int font = 0;
        int halfPoints = 18;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int colour = 0;
    };

    void writeFragment(const QTextFragment& fragment);
    int fontIndex(const QString& family);
    int colourIndex(QRgb rgb);
    void switchTo(const CharState& next);

    QByteArray body_;
    CharState state_;
    QStringList fonts_;
    QHash<QString, int> fontIds_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIds_;
    // Where the last block written starts in the body, and the style in force there.
    int lastBlock_ = -1;
    qsizetype lastBlockStart_ = 0;
    CharState lastBlockState_;
};

QByteArray WriteDocument(const QTextDocument& document);

// Appends text as escaped RTF data.
void AppendEscaped(QByteArray& out, QStringView text);

}  // namespace rtf
