#include "ShownText.h"

#include <QCoreApplication>
#include <QLocale>

#include "Language.h"
#include "Translate.h"

// Texts the plain layers build from constants, so fixed in the end: the
// guest import's reasons (guest_rows::NotGuestDigits, NoRoomBeyond). A test
// holds them to the layers' own.
[[maybe_unused]] constexpr const char* kBuiltTexts[] = {
    QT_TRANSLATE_NOOP("Texts", "not exactly 7 digits"),
    QT_TRANSLATE_NOOP("Texts", "no room beyond 250"),
};

QString ShownText(const std::string& english) {
    return TranslateText(kShownTextsContext, english.c_str());
}

QString SecondsWords(std::chrono::milliseconds time) {
    const QString language = InstalledLanguage();
    const QLocale locale = language == QLatin1String("en") ? QLocale::c() : QLocale(language);
    return QCoreApplication::translate("CPelionDlg", "%1 s")
        .arg(locale.toString(static_cast<double>(time.count()) / 1000.0, 'g', 6));
}

QString LearnText() { return TranslateText("MainDialog", u"Learn"); }
