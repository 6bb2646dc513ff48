#pragma once
// The application icon (resource 133), drawn by the program itself so that it
// stays sharp at every size the desktop asks for.

#include <QIcon>
#include <QImage>

QIcon LoadAppIcon();

// One size of it. Needs no application object: the installed icon files
// are drawn by this at build time.
QImage DrawAppIcon(int size);

// Whether two drawings of the icon show the same picture: the same size,
// the same shape (alpha mask) and the same colours, allowing for the few
// levels by which anti-aliasing differs from one machine to the next. On
// false, why says where they differ.
bool IconsLookAlike(const QImage& expected, const QImage& actual, QString* why = nullptr);
