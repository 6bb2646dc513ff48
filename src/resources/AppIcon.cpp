#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// A relay box with an antenna and radio waves, on a square of side `size`.
QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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
    p.drawArc(QRectF(38, 2, 16, 16), -60 * 16, 120 * 16);
    p.drawArc(QRectF(34, -2, 24, 24), -60 * 16, 120 * 16);
    p.end();
    return image;
}

QIcon LoadAppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}
