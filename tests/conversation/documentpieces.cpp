/*
 * Turns stored lines into styled pieces that tests can compare and print. StoreLines() cuts each
 * line at its runs, takes the style from CharFormatOf() and passes the pieces through Merged(), so
 * it does not matter where equal runs were split.
 */
#include "conversation/documentpieces.h"

#include "conversation/linelayouts.h"
#include "conversation/linestore.h"

#include <QTextCharFormat>

namespace {

bool sameStyle(const Piece& a, const Piece& b) {
    // With the text made equal, operator== compares just the style and follows any field added to
    // it later.
    Piece copy = b;
    copy.text = a.text;
    return a == copy;
}

}  // namespace

Line Merged(const Line& pieces) {
    Line out;
    for (const Piece& p : pieces) {
        if (p.text.isEmpty()) {
            continue;
        }
        if (!out.isEmpty() && sameStyle(out.last(), p)) {
            out.last().text += p.text;
        } else {
            out.append(p);
        }
    }
    return out;
}

QList<Line> StoreLines(const LineStore& lines) {
    QList<Line> out;
    for (int i = 0; i < lines.lineCount(); ++i) {
        const QString text = lines.text(i);
        Line line;
        for (const LineStore::Run& run : lines.runs(i)) {
            const QTextCharFormat f = CharFormatOf(lines.style(run.style));
            // Font and size are not read from the format; they keep the defaults of Piece.
            Piece p;
            p.text = text.mid(run.start, run.length);
            p.bold = f.fontWeight() >= QFont::DemiBold;
            p.italic = f.fontItalic();
            p.underline = f.fontUnderline();
            p.colour = f.foreground().color();
            line.append(p);
        }
        out.append(Merged(line));
    }
    if (out.isEmpty()) {
        out.append(Line{});
    }
    return out;
}

void PrintTo(const Piece& p, std::ostream* os) {
    *os << '"' << p.text.toStdString() << "\" " << (p.bold ? "B" : "") << (p.italic ? "I" : "")
        << (p.underline ? "U" : "") << ' ' << p.colour.name().toStdString() << ' '
        << p.font.toStdString() << ' ' << p.points;
}
