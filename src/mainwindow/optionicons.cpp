/*
 * Paints the option tree's small pictures at run time. OptionTreeIcon() asks picture() for one
 * pixmap per scale and selection state, and picture() opens a painter on a transparent canvas and
 * picks a drawing helper by key. The helpers share one 16 by 16 coordinate system whatever the
 * pixel size, and they set their own pens and brushes, so none relies on what another left behind.
 * Two keys bypass the helpers and take their picture from VqxIcon.
 */
#include "mainwindow/optionicons.h"

#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void folder(QPainter& p, bool open) {
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    // Half-unit coordinates centre the one-unit pen on whole units: an edge at x = 1.5 covers 1 to
    // 2, so it stays sharp despite antialiasing.
    p.drawRect(QRectF(1.5, 3.5, 6, 3));
    // The body starts one unit above the tab's lower edge (5.5 against 6.5) and is painted second,
    // so its fill hides that edge.
    p.drawRect(QRectF(1.5, 5.5, 13, 8));
    if (open) {
        p.setBrush(QColor(255, 225, 120));
        // The open flap goes on top of the closed folder; its upper edge is shifted two units to
        // the right to look tilted.
        p.drawPolygon(QPolygonF(
            {QPointF(3.5, 8.5), QPointF(15.5, 8.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    }
}

void note(QPainter& p, int lines) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(10.5, 1.5), QPointF(13.5, 4.5),
                             QPointF(13.5, 14.5), QPointF(3.5, 14.5)}));
    p.setPen(QPen(QColor(36, 94, 220), 1));
    for (int i = 0; i < lines; ++i) {
        // With four lines they sit at y = 6.5, 8.5, 10.5 and 12.5. A fifth would fall on 14.5, the
        // sheet's lower border.
        p.drawLine(QPointF(5.5, 6.5 + i * 2), QPointF(11.5, 6.5 + i * 2));
    }
}

void bubble(QPainter& p, const QColor& fill) {
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
    QPainterPath tail;
    tail.moveTo(4, 11);
    tail.lineTo(3, 15);
    tail.lineTo(8, 11);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    // Uniting the shapes leaves one outline; drawn separately, a border would run between bubble
    // and tail. The tail starts at y = 11, inside the body that ends at 11.5, so the two really
    // overlap.
    p.drawPath(path.united(tail));
}

void shell(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(QPen(QColor(200, 200, 200), 1.2));
    p.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(6.5, 8), QPointF(4, 10)}));
    p.drawLine(QPointF(8, 10.5), QPointF(11.5, 10.5));
}

void connection(QPainter& p) {
    p.setPen(QPen(QColor(40, 150, 60), 2));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.setPen(QPen(QColor(20, 80, 30), 1));
    p.setBrush(QColor(40, 150, 60));
    p.drawRect(QRectF(1.5, 5.5, 4, 5));
    p.drawRect(QRectF(10.5, 5.5, 4, 5));
}

void script(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawText(QRectF(2.5, 1.5, 11, 13), Qt::AlignCenter, QStringLiteral("S"));
}

void speaker(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(90, 90, 90));
    p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(5, 6), QPointF(9, 2.5), QPointF(9, 13.5),
                             QPointF(5, 10), QPointF(2, 10)}));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 150, 60), 1.2));
    // Qt counts arc angles in sixteenths of a degree from three o'clock, so this runs from -60 to
    // +60 degrees and bulges to the right.
    p.drawArc(QRectF(7, 4, 6, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(7, 2, 9, 12), -60 * 16, 120 * 16);
}

// Drawn in 16 units at `scale` device pixels each.
QPixmap picture(const QString& key, qreal scale) {
    constexpr int kSize = 16;
    QPixmap pixmap(QSize(kSize, kSize) * scale);
    // At scale 2 the pixmap has 32 by 32 pixels, but with this ratio the painter still works in 0
    // to 16. It is set before the painter opens so that the helpers need no scaling of their own.
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("ordner-zu") || key == QLatin1String("ordner-auf")) {
        folder(p, key == QLatin1String("ordner-auf"));
    } else if (key == QLatin1String("note-leer")) {
        note(p, 0);
    } else if (key == QLatin1String("note-text")) {
        note(p, 4);
    } else if (key == QLatin1String("sprechblase") || key == QLatin1String("sprechblase-rot")) {
        bubble(p,
               key == QLatin1String("sprechblase") ? QColor(230, 235, 245) : QColor(220, 60, 50));
    } else if (key == QLatin1String("shell")) {
        shell(p);
    } else if (key == QLatin1String("connection")) {
        connection(p);
    } else if (key == QLatin1String("script-gruen") || key == QLatin1String("script-gelb")) {
        script(p,
               key == QLatin1String("script-gruen") ? QColor(40, 150, 60) : QColor(230, 170, 30));
    } else if (key == QLatin1String("speaker-on")) {
        speaker(p);
    } else if (key == QLatin1String("inet")) {
        p.end();
        return VqxIcon(QStringLiteral("browser")).pixmap(QSize(kSize, kSize), scale);
    } else if (key == QLatin1String("favos")) {
        p.end();
        return VqxIcon(QStringLiteral("favos")).pixmap(QSize(kSize, kSize), scale);
    } else {
        // Every key without a branch of its own ends here, "note" included, so an unknown key
        // still gives a picture.
        note(p, 2);
    }
    return pixmap;
}

}  // namespace

QIcon OptionTreeIcon(const QString& image, const QString& selectedImage) {
    QIcon icon;
    // Twice the size as well, for screens scaled to 200 %.
    for (const qreal scale : {1.0, 2.0}) {
        icon.addPixmap(picture(image, scale), QIcon::Normal);
        // The selected state gets its own pixmap even when the picture is the same; otherwise Qt
        // would derive one from the normal picture and could tint it.
        icon.addPixmap(picture(selectedImage.isEmpty() ? image : selectedImage, scale),
                       QIcon::Selected);
    }
    return icon;
}
