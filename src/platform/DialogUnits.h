#pragma once
// Dialog units to pixels. A dialog unit is a quarter of the dialog font's
// average character width horizontally and an eighth of its height
// vertically, so a window keeps its template's proportions at any font size.

#include <QFont>
#include <QRect>

#include "DialogTemplate.h"

struct BaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
    friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

// number * numerator / denominator, rounded half away from zero, computed in
// 64 bits; -1 when the denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// alphabetWidth: the width of the 52 letters A-Z a-z written in a row.
BaseUnits BaseUnitsFromMetrics(int alphabetWidth, int fontHeight);
BaseUnits BaseUnitsForFont(const QFont& font);

QRect DialogToPixels(const DlgRect& rect, BaseUnits base);
QSize DialogSizeToPixels(int cx, int cy, BaseUnits base);
