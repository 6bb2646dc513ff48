#include "ShownText.h"

#include <QCoreApplication>
#include <QLocale>

#include "Language.h"
#include "QelDialog.h"
#include "SettingsTable.h"
#include "Translate.h"
#include "Wnd.h"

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

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// A setting as the window names it; "Guest 3" for a guest slot.
QString SettingWords(const std::string& label) {
    const std::string guest = std::string(settings::kGuestTable.label) + " ";
    if (label.rfind(guest, 0) == 0)
        return QCoreApplication::translate("CPelionDlg", "Guest %1")
            .arg(Q(label.substr(guest.size())));
    return ShownText(label);
}

// A change as the review lists it, in the words of profile::ChangeLine.
QString ChangeWords(const profile::Change& change) {
    const auto shown = [&](const std::string& value, const std::string& name) {
        QString text = Q(value);
        if (change.isSwitch) {
            text = ToQString(CQelDialog::SwitchText(value == "true"));
        } else if (value.empty()) {
            text = ShownText("(empty)");
        }
        return name.empty()
                   ? text
                   : QCoreApplication::translate("CPelionDlg", "%1 (%2)").arg(text, Q(name));
    };
    return QCoreApplication::translate("CPelionDlg", "%1: %2 -> %3")
        .arg(SettingWords(change.setting), shown(change.from, change.fromName),
             shown(change.to, change.toName));
}

QString FramesWords(const upload_plan::SPlan& plan) {
    // In the words of the plan's Summary.
    return QCoreApplication::translate("CPelionDlg", "%1 of the %2 frames, in about %3")
        .arg(plan.sending.size())
        .arg(plan.frames.size())
        .arg(SecondsWords(plan.time));
}
