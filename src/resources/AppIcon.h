#pragma once
// The application icon (resource 133), drawn by the program itself so that it
// stays sharp at every size the desktop asks for.

#include <QIcon>

QIcon LoadAppIcon();
