#pragma once
// The program's settings, kept in an INI file in the user's configuration
// directory: $XDG_CONFIG_HOME/Torvane/torvane.ini (normally ~/.config/...).
// Keys: DefaultPassword, the default text of the password field; WindowSize,
// the main window's size when it was last closed; and the group LastPort,
// the port and line settings of the last successful Open. The file is
// readable by its owner only, and the folder it makes is the owner's only.
// Thread contract: user-interface thread.

#include <QSize>
#include <QString>
#include <optional>

#include "CString.h"

QString SettingsFilePath();

// The password field's text when none is configured: a fresh device's.
CString FactoryPassword();

// The configured password when it is exactly five ASCII digits, else the
// factory default. Creates the file with the default when it has no such key.
CString ReadDefaultPassword(const QString& path = SettingsFilePath());

// Empty when none is kept or it is not a size.
QSize ReadWindowSize(const QString& path = SettingsFilePath());
void WriteWindowSize(const QSize& size, const QString& path = SettingsFilePath());

// A port as the Serial Setting dialog lists it, and the values of its line
// settings.
struct SLastPort {
    CString path;
    CString name;
    int baudRate = 0;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
};
std::optional<SLastPort> ReadLastPort(const QString& path = SettingsFilePath());
void WriteLastPort(const SLastPort& port, const QString& path = SettingsFilePath());
