#pragma once
// The program's one setting, the default text of the password field, kept in
// an INI file in the user's configuration directory:
//   $XDG_CONFIG_HOME/Torvane/torvane.ini (normally ~/.config/...), key
//   DefaultPassword. The file is readable by its owner only, and the folder
//   it makes is the owner's only.
// Thread contract: user-interface thread.

#include <QString>

#include "CString.h"

inline constexpr char16_t kFactoryPassword[] = u"80726";

QString SettingsFilePath();

// The configured password when it is exactly five ASCII digits, else the
// factory default. Creates the file with the default when it has no such key.
CString ReadDefaultPassword(const QString& path = SettingsFilePath());
