// The icon comparison that lets the package check accept the README's copy of
// the icon on any machine: anti-aliasing noise passes, another picture not.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "AppIcon.h"

namespace {

// Edge pixels moved as another rasteriser might move them.
QImage AntiAliasedElsewhere(QImage image) {
    // This format keeps colour and alpha apart, unmultiplied, so the alpha can be changed below
    // without the colour channels changing with it.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Fully clear and fully opaque pixels stay as they are; only partly covered ones, the
            // edges, are moved.
            if (qAlpha(p) == 0 || qAlpha(p) == 255) continue;
            // The sign alternates like a chessboard: (0,0) gains 12 and (1,0) loses 12. The clamp
            // keeps an edge pixel an edge pixel: alpha 250 + 12 becomes 254, and 5 - 12 becomes 1.
            const int step = (x + y) % 2 == 0 ? 12 : -12;
            image.setPixel(
                x, y, qRgba(qRed(p), qGreen(p), qBlue(p), std::clamp(qAlpha(p) + step, 1, 254)));
        }
    }
    return image;
}

QImage Painted(QImage image, const std::function<void(QPainter&)>& paint) {
    QPainter painter(&image);
    paint(painter);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

TEST(IconTest, TheReadmeCopyShowsTheIconTheProgramDraws) {
    const QImage readme(QStringLiteral(TORVANE_DOCS_DIR "/icon-48.png"));
    ASSERT_FALSE(readme.isNull());
    QString why;
    EXPECT_TRUE(IconsLookAlike(readme, DrawAppIcon(48), &why)) << why.toStdString();
}

TEST(IconTest, AntiAliasingPassesAndAnotherPictureDoesNot) {
    const QImage icon = DrawAppIcon(48);
    struct Row {
        const char* what;
        QImage actual;
        bool alike;
    };
    const Row rows[] = {
        {"the same drawing", DrawAppIcon(48), true},
        {"edges anti-aliased elsewhere", AntiAliasedElsewhere(icon), true},
        {"another size", DrawAppIcon(64), false},
        {"empty",
         Painted(icon,
                 [](QPainter& p) {
                     // With the default mode, painting a transparent colour changes nothing; Clear
                     // wipes the pixels.
                     p.setCompositionMode(QPainter::CompositionMode_Clear);
                     p.fillRect(0, 0, 48, 48, Qt::transparent);
                 }),
         false},
        {"a contact in another colour",
         Painted(icon,
                 [](QPainter& p) {
                     p.setPen(Qt::NoPen);
                     p.setBrush(Qt::red);
                     p.drawEllipse(QPointF(12, 32), 4, 4);
                 }),
         false},
        {"one pixel far off",
         Painted(icon,
                 [](QPainter& p) {
                     p.setPen(Qt::white);
                     // One pixel of 48 x 48 = 2304 must be enough for a refusal, so a comparison
                     // by average alone would fail this row.
                     p.drawPoint(20, 30);
                 }),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString why;
        EXPECT_EQ(IconsLookAlike(icon, row.actual, &why), row.alike);
        // The reason is filled in exactly when the pictures differ.
        EXPECT_EQ(why.isEmpty(), row.alike) << why.toStdString();
    }
}

}  // namespace
