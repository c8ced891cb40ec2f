#include "conversation/documentpieces.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

bool sameStyle(const Piece& a, const Piece& b) {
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

QList<Line> DocumentLines(const QTextDocument& document) {
    QList<Line> lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Line line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            Piece p;
            p.text = it.fragment().text();
            p.bold = f.fontWeight() >= QFont::DemiBold;
            p.italic = f.fontItalic();
            p.underline = f.fontUnderline();
            p.colour = f.foreground().color();
            p.font = f.fontFamilies().toStringList().value(0);
            p.points = f.fontPointSize();
            line.append(p);
        }
        lines.append(Merged(line));
    }
    return lines;
}

void PrintTo(const Piece& p, std::ostream* os) {
    *os << '"' << p.text.toStdString() << "\" " << (p.bold ? "B" : "") << (p.italic ? "I" : "")
        << (p.underline ? "U" : "") << ' ' << p.colour.name().toStdString() << ' '
        << p.font.toStdString() << ' ' << p.points;
}
