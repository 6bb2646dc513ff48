#pragma once
// The window's language: the seed's English, German, Italian or Spanish.
// The desktop's locale chooses it unless the user chose one in the window
// menu, which the settings file keeps (key Language, beside the default
// password). The command line stays English and uses none of this.
// Thread contract: user-interface thread, before the first window is built.

#include <QString>
#include <functional>
#include <span>

struct SLanguage {
    const char* code;      // "en", "de", "it", "es"
    const char16_t* name;  // in the language itself, as the menu lists it
};

// English first, then the translations, in the menu's order.
std::span<const SLanguage> Languages();

// The first of our languages that the environment asks for, read as Qt reads
// it: LANGUAGE's list when set, else the first set of LC_ALL, LC_MESSAGES and
// LANG; English when none is ours (a C or POSIX locale among them).
QString DesktopLanguage(const std::function<QString(const char*)>& getenv);
QString DesktopLanguage();

// The language kept in the settings file, or empty when the user never chose.
QString ChosenLanguage(const QString& settingsPath);
void KeepChosenLanguage(const QString& settingsPath, const QString& code);

// The one the window starts in: the chosen one, else the desktop's.
QString StartLanguage(const QString& settingsPath);

// Installs the window's translators for code (English: only the plural
// forms) and Qt's own, replacing those installed before. False when code is
// none of ours; English is installed then.
bool InstallLanguage(const QString& code);
// The code installed last; "en" before any.
QString InstalledLanguage();
