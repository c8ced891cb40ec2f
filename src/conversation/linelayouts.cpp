#include "conversation/linelayouts.h"

#include "conversation/linestore.h"

#include <QTextOption>

#include <cmath>

namespace {

// Wrapping at word boundaries looks for a boundary across the rest of an unbroken run for every
// row, so a megabyte without a blank (one line from a hostile server) took half a minute to lay
// out. Lines this long are no conversation: they wrap anywhere, in a tenth of a second.
constexpr int kLongestWordWrappedLine = 20000;

}  // namespace

QTextCharFormat CharFormatOf(const TextStyle& style) {
    QTextCharFormat format;
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    format.setForeground(QColor(style.colour));
    return format;
}

LineLayouts::LineLayouts(const LineStore* lines) : lines_(lines) {}

void LineLayouts::setFont(const QFont& font) {
    font_ = font;
    formats_.clear();
    layouts_.clear();
}

void LineLayouts::setWidth(int width) {
    width = qMax(width, 1);
    if (width != width_) {
        width_ = width;
        layouts_.clear();
    }
}

const QTextCharFormat& LineLayouts::formatFor(int style) {
    auto it = formats_.find(style);
    if (it == formats_.end()) {
        it = formats_.insert(style, CharFormatOf(lines_->style(style)));
    }
    return it.value();
}

QTextLayout* LineLayouts::layout(int line) {
    auto it = layouts_.find(line);
    if (it != layouts_.end()) {
        return it.value().get();
    }
    auto layout = std::make_shared<QTextLayout>(lines_->text(line), font_);
    QTextOption option;
    option.setWrapMode(lines_->length(line) > kLongestWordWrappedLine
                           ? QTextOption::WrapAnywhere
                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> ranges;
    for (const LineStore::Run& run : lines_->runs(line)) {
        ranges.append({run.start, run.length, formatFor(run.style)});
    }
    layout->setFormats(ranges);
    layout->setCacheEnabled(true);
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width_);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    return layouts_.insert(line, std::move(layout)).value().get();
}

int LineLayouts::height(int line) {
    return static_cast<int>(std::ceil(layout(line)->boundingRect().height()));
}

void LineLayouts::keepOnly(int first, int last) {
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it.key() < first || it.key() > last) {
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
}
