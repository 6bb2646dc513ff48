/*
 * Paints the application icon in code, so it needs no image file, and judges whether two icon
 * images match. DrawAppIcon works on a 64 by 64 grid scaled to the wanted size, and LoadAppIcon
 * collects its drawings at several sizes in one QIcon. IconsLookAlike compares sizes first, then
 * pixels, then the outline and the average colour, and stops at the first failure.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdlib>

// A relay box with an antenna and radio waves, on a square of side `size`.
QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the background must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates and pen widths below are in grid units: at size 32, a pen of 3 is 1.5 pixels
    // wide.
    p.scale(size / 64.0, size / 64.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x9f));
    p.drawRoundedRect(QRectF(4, 26, 40, 34), 6, 6);

    // Relay contacts on the box's face.
    p.setBrush(QColor(0xf2, 0xc1, 0x2e));
    p.drawEllipse(QPointF(16, 43), 5, 5);
    p.drawEllipse(QPointF(32, 43), 5, 5);
    p.setPen(QPen(QColor(0xf2, 0xc1, 0x2e), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 43), QPointF(30, 36));

    // Antenna and its waves.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38, 26), QPointF(46, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x2e, 0x9d, 0x4a), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree from three o'clock, so this runs from -60 to +60
    // degrees, open to the left. Both rectangles are centred on the antenna's tip at (46, 10),
    // with radii 8 and 12.
    p.drawArc(QRectF(38, 2, 16, 16), -60 * 16, 120 * 16);
    p.drawArc(QRectF(34, -2, 24, 24), -60 * 16, 120 * 16);
    p.end();
    return image;
}

// Needs a running QGuiApplication, as QPixmap does.
QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}

bool IconsLookAlike(const QImage& expected, const QImage& actual, QString* why) {
    auto fail = [&](const QString& reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    if (expected.size() != actual.size()) {
        return fail(QStringLiteral("size %1x%2, expected %3x%4")
                        .arg(actual.width())
                        .arg(actual.height())
                        .arg(expected.width())
                        .arg(expected.height()));
    }
    // Anti-aliasing moves edge pixels by a few levels; a changed drawing
    // moves whole areas, or single pixels by far more.
    constexpr int kLevelSlack = 48;
    constexpr double kMeanSlack = 2.0;
    constexpr double kMaskSlack = 0.02;
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    long long total = 0;
    int maskDiffers = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Counted apart from the level test: alpha 120 against 140 is within the slack but
            // changes sides.
            if ((qAlpha(p) >= 128) != (qAlpha(q) >= 128)) ++maskDiffers;
            // Colour counts as far as the pixel is opaque.
            const int channels[4][2] = {{qAlpha(p), qAlpha(q)},
                                        {qRed(p) * qAlpha(p) / 255, qRed(q) * qAlpha(q) / 255},
                                        {qGreen(p) * qAlpha(p) / 255, qGreen(q) * qAlpha(q) / 255},
                                        {qBlue(p) * qAlpha(p) / 255, qBlue(q) * qAlpha(q) / 255}};
            // Weighted by alpha, the hidden colours of two fully transparent pixels compare as
            // equal.
            for (const auto& [from, to] : channels) {
                const int diff = std::abs(from - to);
                if (diff > kLevelSlack) {
                    return fail(QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(q, 8, 16, QLatin1Char('0'))
                                    .arg(p, 8, 16, QLatin1Char('0')));
                }
                total += diff;
            }
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    // At 32 by 32 the limit is 20.48, so 20 differing pixels pass and 21 fail.
    if (maskDiffers > kMaskSlack * pixels)
        return fail(QStringLiteral("the shape differs in %1 pixels").arg(maskDiffers));
    // Four channels per pixel make up the average. Two empty images have no pixels, get 0 and
    // count as alike.
    const double mean = pixels > 0 ? static_cast<double>(total) / (4 * pixels) : 0;
    if (mean > kMeanSlack)
        return fail(QStringLiteral("colours differ by %1 levels on average").arg(mean, 0, 'f', 1));
    return true;
}
