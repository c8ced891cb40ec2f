#include "conversation/rtfwriter.h"

#include "platform/cp1252.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>

namespace rtf {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHexByte(QByteArray& out, unsigned byte) {
    out += "\\'";
    out += kHex[(byte >> 4) & 0xF];
    out += kHex[byte & 0xF];
}

void appendUnicode(QByteArray& out, char16_t unit) {
    // RTF wants the code unit as a signed 16-bit number; "?" is what readers without Unicode
    // support show instead (one fallback character, as announced by \uc1).
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<qint16>(unit)));
    out += '?';
}

// Windows-1252 byte for a character above ASCII, or -1 when it needs \uN. The five bytes that
// Windows-1252 leaves undefined are not real characters there, so they go out as \uN too.
int ansiByte(char16_t c) {
    const int b = cp1252::fromUnicode(QChar(c));
    if (b < 0x80) {
        return -1;
    }
    if (b <= 0x9F && cp1252::toUnicode(static_cast<unsigned char>(b)).unicode() == b) {
        return -1;
    }
    return b;
}

void appendChar(QByteArray& out, char16_t c) {
    if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else if (c == '\t') {
        out += "\\tab ";
    } else if (c < 0x80) {
        appendHexByte(out, c);
    } else if (c == QChar::LineSeparator) {
        out += "\\line ";
    } else {
        const int b = ansiByte(c);
        if (b >= 0) {
            appendHexByte(out, static_cast<unsigned>(b));
        } else {
            appendUnicode(out, c);
        }
    }
}

struct CharState {
    int font = 0;
    int halfPoints = 18;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0;
};

QString familyOf(const QTextCharFormat& format) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
        return families.first();
    }
    return QStringLiteral("Tahoma");
}

// Collects the font and colour tables while the body is written, so one pass suffices.
class BodyWriter {
public:
    // Font 0 is announced in the header, so the body starts in Tahoma 9 until told otherwise.
    explicit BodyWriter(QByteArray& body) : body_(body) { fontIndex(QStringLiteral("Tahoma")); }

    void writeFragment(const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        CharState next;
        next.font = fontIndex(familyOf(format));
        const double points = format.fontPointSize() > 0 ? format.fontPointSize() : 9.0;
        next.halfPoints = static_cast<int>(std::lround(points * 2));
        next.bold = format.fontWeight() >= QFont::DemiBold;
        next.italic = format.fontItalic();
        next.underline = format.fontUnderline();
        next.colour = colourIndex(format.foreground().color().rgb());
        switchTo(next);
        AppendEscaped(body_, fragment.text());
    }

    void paragraphBreak() { body_ += "\\par\r\n"; }

    QByteArray fontTable() const {
        QByteArray out = "{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            QByteArray name;
            AppendEscaped(name, fonts_.at(i));
            out += name.replace(';', "\\'3b") + ";}";
        }
        return out + '}';
    }

    QByteArray colourTable() const {
        QByteArray out = "{\\colortbl ;";
        for (const QRgb rgb : colours_) {
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                   QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                   ';';
        }
        return out + '}';
    }

private:
    int fontIndex(const QString& family) {
        const auto it = fontIds_.constFind(family);
        if (it != fontIds_.constEnd()) {
            return it.value();
        }
        fonts_.append(family);
        fontIds_.insert(family, static_cast<int>(fonts_.size() - 1));
        return static_cast<int>(fonts_.size() - 1);
    }

    // Index 0 of the table is the reader's automatic colour; ours start at 1.
    int colourIndex(QRgb rgb) {
        rgb = qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
        const auto it = colourIds_.constFind(rgb);
        if (it != colourIds_.constEnd()) {
            return it.value();
        }
        colours_.append(rgb);
        colourIds_.insert(rgb, static_cast<int>(colours_.size()));
        return static_cast<int>(colours_.size());
    }

    void switchTo(const CharState& next) {
        const qsizetype before = body_.size();
        if (next.font != state_.font) {
            body_ += "\\f" + QByteArray::number(next.font);
        }
        if (next.halfPoints != state_.halfPoints) {
            body_ += "\\fs" + QByteArray::number(next.halfPoints);
        }
        if (next.bold != state_.bold) {
            body_ += next.bold ? "\\b" : "\\b0";
        }
        if (next.italic != state_.italic) {
            body_ += next.italic ? "\\i" : "\\i0";
        }
        if (next.underline != state_.underline) {
            body_ += next.underline ? "\\ul" : "\\ulnone";
        }
        if (next.colour != state_.colour) {
            body_ += "\\cf" + QByteArray::number(next.colour);
        }
        if (body_.size() != before) {
            body_ += ' ';
        }
        state_ = next;
    }

    QByteArray& body_;
    CharState state_;
    QStringList fonts_;
    QHash<QString, int> fontIds_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIds_;
};

}  // namespace

void AppendEscaped(QByteArray& out, QStringView text) {
    for (const QChar c : text) {
        appendChar(out, c.unicode());
    }
}

QByteArray WriteDocument(const QTextDocument& document) {
    QByteArray body;
    body.reserve(document.characterCount() + document.characterCount() / 4 + 64);
    BodyWriter writer(body);
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock) {
            writer.paragraphBreak();
        }
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid()) {
                writer.writeFragment(fragment);
            }
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031";
    out += writer.fontTable();
    out += "\r\n";
    out += writer.colourTable();
    out += "\r\n\\viewkind4\\uc1\\pard\\f0\\fs18 ";
    out += body;
    out += "}\r\n";
    return out;
}

}  // namespace rtf
