#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <ostream>

class LineStore;

// One run of text with its character style, as read back from a document or an RTF file.
struct Piece {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour;
    QString font = QStringLiteral("Tahoma");
    double points = 9.0;

    bool operator==(const Piece& other) const {
        return text == other.text && bold == other.bold && italic == other.italic &&
               underline == other.underline && colour == other.colour && font == other.font &&
               points == other.points;
    }
};

using Line = QList<Piece>;

// Every line of the store as its pieces, in the character formats the view lays them out in,
// adjacent pieces of equal style merged. An empty store is one empty line, as an empty RTF file
// reads back.
QList<Line> StoreLines(const LineStore& lines);
// Merges adjacent pieces of equal style, so that differently split texts compare equal.
Line Merged(const Line& pieces);

void PrintTo(const Piece& piece, std::ostream* os);
