/*
 * Measures a font into base units and scales template coordinates by them, over 4 horizontally and
 * over 8 vertically, with all rounding left to MulDiv.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <cstdint>

// Works on magnitudes and puts the sign back last, so both signs round alike: 7 * 6 / 4 gives (42
// + 2) / 4 = 11, and -7 gives -11.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t half = (denominator < 0 ? -std::int64_t{denominator} : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (denominator < 0 ? -std::int64_t{denominator} : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

// For a width of 390: 390 / 26 = 15, then (15 + 1) / 2 = 8, the mean of 7.5 rounded up.
BaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight) {
    // The mean of 52 letters, rounded: half of (width / 26) rounded up.
    return {(alphabetWidth / 26 + 1) / 2, fontHeight};
}

BaseUnits BaseUnitsForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return BaseUnitsFromMetrics(width, metrics.height());
}

QRect DialogToPixels(const DlgRect& rect, BaseUnits base) {
    return {MulDiv(rect.x, base.x, 4), MulDiv(rect.y, base.y, 8), MulDiv(rect.cx, base.x, 4),
            MulDiv(rect.cy, base.y, 8)};
}

QSize DialogSizeToPixels(int cx, int cy, BaseUnits base) {
    return {MulDiv(cx, base.x, 4), MulDiv(cy, base.y, 8)};
}
