// The pictures the program draws come in the sizes a screen scaled to 200 % asks for, rather
// than being blown up from the small ones.
#include "mainwindow/optionicons.h"
#include "widgets/icons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Pixels whose colour differs from the pixel to their right: a picture blown up twice over
// has (almost) none at odd columns, where every pixel repeats its left neighbour.
int edgesAtOddColumns(const QImage& image) {
    int edges = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1; x + 1 < image.width(); x += 2) {
            edges += image.pixel(x, y) != image.pixel(x - 1, y);
        }
    }
    return edges;
}

TEST(Pictures, ToolBarIconsHaveTheirOwnPixelsAtTwiceTheSize) {
    for (const char* key : {"logo", "channels", "options", "mail"}) {
        SCOPED_TRACE(key);
        const QIcon icon = VqxIcon(QString::fromLatin1(key));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(64, 64)));
        const QPixmap big = icon.pixmap(QSize(32, 32), 2.0);
        EXPECT_EQ(big.size(), QSize(64, 64));
        EXPECT_GT(edgesAtOddColumns(big.toImage()), 0) << "drawn, not blown up";
    }
}

TEST(Pictures, TheBannerIsPaintedAtTheScreensResolution) {
    const QPixmap plain = LoginBanner(QSize(350, 120));
    EXPECT_EQ(plain.size(), QSize(350, 120));
    const QPixmap sharp = LoginBanner(QSize(350, 120), 2.0);
    EXPECT_EQ(sharp.size(), QSize(700, 240));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(350, 120));
    // The same picture: scaled down it matches the plain one in its broad colours.
    const QImage down =
        sharp.toImage().scaled(350, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage base = plain.toImage();
    for (const QPoint at : {QPoint(5, 5), QPoint(175, 110), QPoint(340, 60)}) {
        EXPECT_LE(qAbs(qBlue(down.pixel(at)) - qBlue(base.pixel(at))), 16) << at.x();
    }
}

TEST(Pictures, OptionTreeIconsComeAtTwiceTheSize) {
    const QIcon icon = OptionTreeIcon(QStringLiteral("ordner-zu"), QStringLiteral("ordner-auf"));
    const QPixmap big = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(big.size(), QSize(32, 32));
    EXPECT_GT(edgesAtOddColumns(big.toImage()), 0) << "drawn, not blown up";
}

}  // namespace
