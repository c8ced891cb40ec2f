/*
 * Paints icons and the login banner with QPainter calls and picks the fonts for them. VqxIcon()
 * looks its key up in a cache; on a miss glyph() renders the key at five sizes, scaling the
 * painter so that drawGlyph() can choose a shape and draw it in one fixed box. The shape functions
 * set their own pen and brush and leave them changed, so whoever draws more afterwards sets them
 * again. LoginBanner() reuses the bubble shape but lays everything out in the units of the
 * requested size. Pixmaps need the GUI application to exist, so the first call must come after its
 * creation.
 */
#include "widgets/icons.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

const QColor kBlue(36, 94, 220);
const QColor kDarkBlue(20, 50, 130);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 50, 40);
const QColor kGold(230, 170, 30);

// Every glyph is drawn in a 32 x 32 box and scaled.
void bubble(QPainter& p, const QRectF& r, const QColor& fill, bool tailLeft) {
    QPainterPath path;
    path.addRoundedRect(r, 5, 5);
    QPainterPath tail;
    // The tail's root is centred 6 units in from the chosen side and its tip leans 5 units towards
    // that side. For the rectangle (2, 3, 22, 15) and a left tail, x is 8, the root runs from 5 to
    // 11 and the tip is at (3, 24).
    const qreal x = tailLeft ? r.left() + 6 : r.right() - 6;
    tail.moveTo(x - 3, r.bottom() - 1);
    tail.lineTo(tailLeft ? x - 5 : x + 5, r.bottom() + 6);
    tail.lineTo(x + 3, r.bottom() - 1);
    // The root starts 1 unit above the bottom edge, so body and tail overlap and unite into one
    // outline with no line across the joint.
    path = path.united(tail);
    p.setPen(QPen(fill.darker(150), 1.2));
    p.setBrush(fill);
    p.drawPath(path);
}

// Head and shoulders in a square of side s whose top left corner is (x, y). With s = 20 at (2, 10)
// the head is 8 wide from (8, 10) and the body runs from (4, 19) to (20, 29).
void person(QPainter& p, qreal x, qreal y, qreal s, const QColor& c) {
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(x + s * 0.3, y, s * 0.4, s * 0.4));
    p.drawRoundedRect(QRectF(x + s * 0.1, y + s * 0.45, s * 0.8, s * 0.5), s * 0.25, s * 0.25);
}

void globe(QPainter& p) {
    // The gradient's centre lies up and left of the circle's centre (16, 16), which makes the
    // highlight.
    QRadialGradient g(12, 10, 18);
    g.setColorAt(0, QColor(140, 200, 255));
    g.setColorAt(1, kBlue);
    p.setPen(QPen(kDarkBlue, 1.5));
    p.setBrush(g);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    // 7 units above or below the centre a circle of radius 13 is still about 10.9 wide to each
    // side, so lines reaching 10 stay inside the rim.
    p.drawLine(QPointF(6, 9), QPointF(26, 9));
    p.drawLine(QPointF(6, 23), QPointF(26, 23));
}

void envelope(QPainter& p) {
    p.setPen(QPen(QColor(120, 100, 60), 1.5));
    p.setBrush(QColor(250, 240, 200));
    p.drawRect(QRectF(3, 8, 26, 17));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
}

void gear(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(QColor(160, 165, 175));
    // The teeth are drawn around the origin, so the centre moves there for the loop; the discs
    // below need the box's coordinates back.
    p.save();
    p.translate(16, 16);
    for (int i = 0; i < 8; ++i) {
        // A tooth reaches from 6 to 14 units off the centre. The disc of radius 10 drawn later
        // hides the inner part, and eight turns of 45 degrees close the circle.
        p.drawRect(QRectF(-3, -14, 6, 8));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QRectF(6, 6, 20, 20));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(12, 12, 8, 8));
}

void infoSign(QPainter& p, const QColor& c) {
    p.setPen(QPen(c.darker(140), 1.5));
    p.setBrush(c);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Serif"));
    // A pixel size is scaled along with the box; a point size would also depend on the resolution
    // of the device.
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("i"));
}

void moon(QPainter& p) {
    QPainterPath full;
    full.addEllipse(QRectF(4, 4, 24, 24));
    QPainterPath cut;
    cut.addEllipse(QRectF(11, 1, 22, 22));
    p.setPen(QPen(kGold.darker(150), 1.2));
    p.setBrush(kGold);
    // Subtracting the second circle, which sits up and to the right, leaves a crescent whose
    // cut-out stays transparent.
    p.drawPath(full.subtracted(cut));
}

void listGlyph(QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 24, 26));
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(i % 2 ? kGreen : kBlue, 2.5));
        p.drawLine(QPointF(8, 8 + i * 4.5), QPointF(24, 8 + i * 4.5));
    }
}

void power(QPainter& p) {
    p.setPen(QPen(kRed, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. From 120 over
    // 300 degrees the arc ends at 60, leaving a gap at the top for the stroke.
    p.drawArc(QRectF(5, 6, 22, 22), 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 3), QPointF(16, 15));
}

void arrow(QPainter& p, bool left) {
    QPolygonF shape({QPointF(4, 16), QPointF(15, 5), QPointF(15, 11), QPointF(28, 11),
                     QPointF(28, 21), QPointF(15, 21), QPointF(15, 27)});
    if (!left) {
        // Mirrors the left arrow about the middle of the box: the tip moves from x = 4 to 28.
        for (QPointF& pt : shape) pt.setX(32 - pt.x());
    }
    p.setPen(QPen(kGreen.darker(150), 1.2));
    p.setBrush(kGreen);
    p.drawPolygon(shape);
}

void refresh(QPainter& p) {
    p.setPen(QPen(kBlue, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 60 degrees, near (21, 7), where the arrowhead drawn next covers its end.
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(19, 2), QPointF(27, 8), QPointF(18, 12)}));
}

void house(QPainter& p) {
    p.setPen(QPen(QColor(120, 60, 30), 1.2));
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF({QPointF(2, 16), QPointF(16, 3), QPointF(30, 16)}));
    p.setBrush(QColor(250, 235, 200));
    p.drawRect(QRectF(7, 16, 18, 13));
    p.setBrush(QColor(120, 60, 30));
    p.drawRect(QRectF(14, 20, 5, 9));
}

void magnifier(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
    // The handle comes first so that the lens covers its rounded inner end.
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    p.setBrush(QColor(190, 225, 255));
    p.drawEllipse(QRectF(3, 3, 19, 19));
}

void star(QPainter& p) {
    QPolygonF shape;
    for (int i = 0; i < 10; ++i) {
        // Corners alternate between the outer radius 14 and the inner 6, 36 degrees apart,
        // starting straight up: i = 0 gives (16, 3), i = 1 about (19.5, 12.1).
        const double r = i % 2 ? 6 : 14;
        const double a = -M_PI / 2 + i * M_PI / 5;
        shape << QPointF(16 + r * std::cos(a), 17 + r * std::sin(a));
    }
    p.setPen(QPen(kGold.darker(150), 1.2));
    p.setBrush(kGold);
    p.drawPolygon(shape);
}

// Tests run from top to bottom and some match only a prefix, so an exact key that begins with
// "channel" or "dia" has to be tested before those branches. Keys ending in "on" get the gold fill
// there.
void drawGlyph(QPainter& p, const QString& key) {
    if (key == QLatin1String("back") || key == QLatin1String("forward")) {
        arrow(p, key == QLatin1String("back"));
    } else if (key == QLatin1String("refresh")) {
        refresh(p);
    } else if (key == QLatin1String("home")) {
        house(p);
    } else if (key == QLatin1String("search")) {
        magnifier(p);
    } else if (key == QLatin1String("favos")) {
        star(p);
    } else if (key == QLatin1String("tray-unread")) {
        // The program's icon with a red dot: something waits unread.
        drawGlyph(p, QStringLiteral("channel-off"));
        // With half the pen width added, the dot reaches y = 0 and x = 31.75, just inside the box.
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(kRed);
        p.drawEllipse(QRectF(18.5, 0.75, 12.5, 12.5));
    } else if (key.startsWith(QLatin1String("channel"))) {
        bubble(p, QRectF(2, 3, 22, 15), key.endsWith(QLatin1String("on")) ? kGold : kBlue, true);
        bubble(p, QRectF(10, 11, 20, 13), QColor(230, 235, 245), false);
    } else if (key.startsWith(QLatin1String("dia"))) {
        bubble(p, QRectF(3, 5, 26, 18), key.endsWith(QLatin1String("on")) ? kGold : kGreen, true);
    } else if (key == QLatin1String("users")) {
        person(p, 12, 4, 18, kGreen);
        person(p, 2, 10, 20, kBlue);
    } else if (key == QLatin1String("browser") || key == QLatin1String("explorer") ||
               key == QLatin1String("html")) {
        if (key == QLatin1String("explorer")) {
            listGlyph(p);
        } else {
            globe(p);
        }
    } else if (key == QLatin1String("mail")) {
        envelope(p);
    } else if (key == QLatin1String("options")) {
        gear(p);
    } else if (key == QLatin1String("whois") || key == QLatin1String("news-text") ||
               key == QLatin1String("news-empty") || key == QLatin1String("logo")) {
        infoSign(p, key == QLatin1String("news-empty") ? QColor(150, 150, 150) : kBlue);
    } else if (key == QLatin1String("away")) {
        moon(p);
    } else if (key == QLatin1String("foren") || key == QLatin1String("board")) {
        bubble(p, QRectF(2, 2, 18, 12), kGold, true);
        bubble(p, QRectF(8, 10, 20, 12), kBlue, false);
        bubble(p, QRectF(4, 18, 16, 8), kGreen, true);
    } else if (key == QLatin1String("shutdown") || key == QLatin1String("logout")) {
        power(p);
    } else if (key == QLatin1String("block")) {
        p.setPen(QPen(kRed, 3.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 5, 22, 22));
        p.drawLine(QPointF(9, 9), QPointF(23, 23));
    } else {
        // An unknown key still gets a picture, so a mistyped key shows up as a list rather than as
        // an empty icon.
        listGlyph(p);
    }
}

QPixmap glyph(const QString& key, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined; without the fill the area around the glyph would not
    // be transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale too: at size 48 the factor is 1.5 and a 1.2 wide outline becomes 1.8
    // pixels.
    p.scale(size / 32.0, size / 32.0);
    drawGlyph(p, key);
    return pixmap;
}

}  // namespace

QFont UiFont(qreal points, bool bold, const QString& family) {
    QFont font;
    // Qt takes the families in this order, so the others matter only where the requested one is
    // missing.
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QIcon VqxIcon(const QString& key) {
    // Filled on demand and kept until the program ends, one entry per key asked for, unknown keys
    // included. Like other pixmap work, calls belong on the GUI thread.
    static QHash<QString, QIcon> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        QIcon icon;
        // The larger sizes keep the glyphs sharp on screens scaled to 150 % and 200 %.
        for (int size : {16, 24, 32, 48, 64}) {
            icon.addPixmap(glyph(key, size));
        }
        it = cache.insert(key, icon);
    }
    return *it;
}

QPixmap LoginBanner(const QSize& size, qreal devicePixelRatio) {
    // Painted at the screen's own resolution; the painter works in the size's units.
    QPixmap pixmap(size * devicePixelRatio);
    // Has to be set before the painter starts. A size of 400 x 120 at ratio 1.5 gives 600 x 180
    // pixels, while the painter still sees 400 x 120.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(14, 32, 92));
    sky.setColorAt(0.65, QColor(36, 94, 220));
    sky.setColorAt(1, QColor(10, 24, 70));
    p.fillRect(QRect(QPoint(), size), sky);

    // Soft rings behind the name.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 10 + i * 3));
        // Radii shrink from 160 to 50 while the opacity grows, and each disc lies on the larger
        // ones, so the glow brightens towards the centre.
        const int r = 160 - i * 22;
        p.drawEllipse(QPoint(size.width() - 60, 40), r, r);
    }
    // Two speech bubbles as the emblem.
    p.save();
    // The bubbles' right edge, 30 in box units, lands at 22 + 30 * 2.4 = 94, clear of the name
    // that starts at 110.
    p.translate(22, 28);
    p.scale(2.4, 2.4);
    bubble(p, QRectF(2, 3, 22, 15), QColor(255, 210, 60), true);
    bubble(p, QRectF(10, 11, 20, 13), QColor(235, 240, 255), false);
    p.restore();

    QFont name = UiFont(10, true);
    // The pixel size replaces the points passed to UiFont(), so the name fits the banner's fixed
    // layout at any font resolution.
    name.setPixelSize(44);
    // Shrinks in steps of 2 until the name fits between its left edge at 110 and a margin of 14 on
    // the right. At 12 the loop stops, even if the name is still too wide.
    while (name.pixelSize() > 12 &&
           QFontMetrics(name).horizontalAdvance(QStringLiteral("VelmoraQX")) > size.width() - 124) {
        name.setPixelSize(name.pixelSize() - 2);
    }
    p.setFont(name);
    // The shadow lies 2 units right and down and is painted first, so that the white name covers
    // it. Both use the text measured above.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRect(112, 32, size.width() - 112, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VelmoraQX"));
    p.setPen(Qt::white);
    p.drawText(QRect(110, 30, size.width() - 110, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VelmoraQX"));
    QFont tag = UiFont(10);
    tag.setPixelSize(13);
    p.setFont(tag);
    p.setPen(QColor(200, 215, 255));
    p.drawText(QRect(112, 86, size.width() - 112, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("der Quorvix-Chat-Client"));
    return pixmap;
}
