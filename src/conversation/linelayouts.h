#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

#include <memory>

class LineStore;
struct TextStyle;

// A piece's character format: its weight, slant, underline and colour (the font is the
// layout's or the document's).
QTextCharFormat CharFormatOf(const TextStyle& style);

// Laid-out lines of a transcript for one text width: only those the view asks for, and only as
// long as it keeps them (it lets go of the ones it no longer shows). A million-line transcript
// thus costs the layouts of a screenful.
class LineLayouts {
public:
    explicit LineLayouts(const LineStore* lines);

    void setFont(const QFont& font);
    const QFont& font() const { return font_; }
    // Lines wrap at this width; a new width drops every layout.
    void setWidth(int width);
    int width() const { return width_; }

    QTextLayout* layout(int line);
    int height(int line);
    // Drops every layout outside [first, last].
    void keepOnly(int first, int last);
    int cachedCount() const { return static_cast<int>(layouts_.size()); }

private:
    const QTextCharFormat& formatFor(int style);

    const LineStore* lines_;
    QFont font_;
    int width_ = 1;
    QHash<int, std::shared_ptr<QTextLayout>> layouts_;
    QHash<int, QTextCharFormat> formats_;
};
