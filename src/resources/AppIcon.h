#pragma once
// The application icon (resource 133), drawn by the program itself so that it
// stays sharp at every size the desktop asks for.

#include <QIcon>
#include <QImage>

QIcon LoadAppIcon();

// One size of it. Needs no application object: the installed icon files
// are drawn by this at build time.
QImage DrawAppIcon(int size);
