/*
 * Keeps negative sizes away from widgets: a pixel rectangle is rejected whole, position included,
 * while width and height in twips are judged separately.
 */
#include "widgets/twipsgeometry.h"

#include "platform/twips.h"

#include <QWidget>

void setGeometryIfValid(QWidget* widget, const QRect& pixels) {
    if (pixels.width() >= 0 && pixels.height() >= 0) {
        widget->setGeometry(pixels);
    }
}

void resizeFromTwips(QWidget* widget, int widthTwips, int heightTwips) {
    const auto width = twips::nonNegativeToPixels(widthTwips);
    const auto height = twips::nonNegativeToPixels(heightTwips);
    if (width || height) {
        // A rejected side keeps its present value.
        widget->resize(width.value_or(widget->width()), height.value_or(widget->height()));
    }
}
