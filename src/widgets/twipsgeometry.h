#pragma once

#include <QRect>

class QWidget;

// Widget setters for layouts that follow a window's size. A window smaller than its layout
// was made for gives negative sizes; those are ignored, the way the layout code ignores such
// errors, and the widget keeps what it had.

// Sets the geometry (in pixels) unless the width or the height is negative.
void setGeometryIfValid(QWidget* widget, const QRect& pixels);

// Resizes to a size given in twips; a negative width or height leaves that one as it is.
void resizeFromTwips(QWidget* widget, int widthTwips, int heightTwips);
