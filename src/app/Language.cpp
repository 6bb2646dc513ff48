/*
 * Works out which of four languages the window uses and installs its translators. StartLanguage
 * takes the code kept in the settings file, or else searches the environment, and InstallLanguage
 * turns a code into up to three translators held here. Codes from either source count only if they
 * are in the language table, so a stray value falls back to the desktop's language or to English.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QStringList>
#include <QTranslator>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// A further language also needs its torvane_ translation in the resources and a command in
// CPelionDlg::OnSysCommand, which handles four.
constexpr std::array<SLanguage, 4> kLanguages{{
    {"en", u"English"},
    {"de", u"Deutsch"},
    {"it", u"Italiano"},
    {"es", u"Español"},
}};

const char* const kKey = "Language";

// Matches lower case only; LanguagePart lowers a locale's code first.
bool IsOurs(const QString& code) {
    for (const SLanguage& language : kLanguages) {
        if (code == QLatin1String(language.code)) return true;
    }
    return false;
}

// "de_AT.UTF-8", "de-CH", "de@euro" and "de" all read as "de".
QString LanguagePart(const QString& locale) {
    QString code = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    code = code.section(u'_', 0, 0).section(u'-', 0, 0);
    return code.toLower();
}

// Installed for the life of the application, replaced by each install.
std::unique_ptr<QTranslator> g_plurals;
// This one and g_qt stay null while English is installed.
std::unique_ptr<QTranslator> g_ours;
std::unique_ptr<QTranslator> g_qt;
QString g_installed = QStringLiteral("en");

// Null when the file cannot be loaded; nothing is installed then, and texts fall through to the
// other translators or the source text.
std::unique_ptr<QTranslator> Load(const QString& file, const QString& folder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder)) return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace

std::span<const SLanguage> Languages() { return kLanguages; }

// The first variable that is set decides, even if its language is not ours: "fr:de_AT" in LANGUAGE
// gives "de", but LC_ALL=C with LANG=it_IT gives "en".
QString DesktopLanguage(const std::function<QString(const char*)>& getenv) {
    QStringList asked;
    const QString list = getenv("LANGUAGE");
    if (!list.isEmpty()) asked = list.split(u':', Qt::SkipEmptyParts);
    if (asked.isEmpty()) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = getenv(name);
            if (!value.isEmpty()) {
                asked.append(value);
                break;
            }
        }
    }
    for (const QString& locale : asked) {
        const QString code = LanguagePart(locale);
        if (IsOurs(code)) return code;
    }
    return QStringLiteral("en");
}

QString DesktopLanguage() {
    return DesktopLanguage([](const char* name) { return qEnvironmentVariable(name); });
}

// An unknown code in the file reads as no choice.
QString ChosenLanguage(const QString& settingsPath) {
    const QString code = QSettings(settingsPath, QSettings::IniFormat).value(kKey).toString();
    return IsOurs(code) ? code : QString();
}

void KeepChosenLanguage(const QString& settingsPath, const QString& code) {
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(kKey, code);
    // Writes the file now, so that it exists when its permissions are set.
    settings.sync();
    // It holds the default password too.
    QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner);
}

QString StartLanguage(const QString& settingsPath) {
    const QString chosen = ChosenLanguage(settingsPath);
    return chosen.isEmpty() ? DesktopLanguage() : chosen;
}

bool InstallLanguage(const QString& code) {
    // Destroying a QTranslator also removes it from the application. Qt asks the latest installed
    // first, so the plural forms go in before the chosen language and serve as its fallback.
    g_plurals.reset();
    g_ours.reset();
    g_qt.reset();
    const bool ours = IsOurs(code);
    const QString language = ours ? code : QStringLiteral("en");
    // English needs its plural forms ("1 guest", "2 guests") even with no
    // other translation.
    g_plurals = Load(QStringLiteral("torvane_en"), QStringLiteral(":/i18n"));
    if (language != QLatin1String("en")) {
        g_ours = Load(QStringLiteral("torvane_") + language, QStringLiteral(":/i18n"));
        g_qt = Load(QStringLiteral("qtbase_") + language,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    g_installed = language;
    // Tells whether the code was known, not whether its files loaded.
    return ours;
}

QString InstalledLanguage() { return g_installed; }
