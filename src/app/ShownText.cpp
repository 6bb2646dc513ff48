#include "ShownText.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <map>
#include <vector>

#include "Language.h"
#include "Profile.h"
#include "QelDialog.h"
#include "SettingsTable.h"
#include "Translate.h"
#include "Wnd.h"

namespace {

// Texts the plain layers build from constants, so fixed in the end: the
// guest import's reasons (guest_rows::NotGuestDigits, NoRoomBeyond). A test
// holds them to the layers' own.
[[maybe_unused]] constexpr const char* kBuiltTexts[] = {
    QT_TRANSLATE_NOOP("Texts", "not exactly 7 digits"),
    QT_TRANSLATE_NOOP("Texts", "no room beyond 250"),
};

// Sentences the plain layers build around names and numbers, as patterns of
// their English: a text that reads as one of them is shown in its
// translation with the same pieces in it. More particular ones first. A test
// holds them to what the layers write.
constexpr const char* kPatterns[] = {
    // Opening a port (exchange/PortDriver, serial/PortAccess).
    QT_TRANSLATE_NOOP("Texts", "The port %1 is in use by %2."),
    QT_TRANSLATE_NOOP("Texts", "There is no port %1: COM ports go from COM1 to COM%2."),
    QT_TRANSLATE_NOOP("Texts", "There is no port %1."),
    QT_TRANSLATE_NOOP("Texts", "%1 is not a serial port."),
    QT_TRANSLATE_NOOP("Texts", "The port %1 cannot be opened: %2."),
    QT_TRANSLATE_NOOP("Texts", "No torvane-sim runs under the name %1."),
    QT_TRANSLATE_NOOP("Texts", "The driver of %1 refused the line setting %2."),
    QT_TRANSLATE_NOOP("Texts", "You have no permission to open %1. %2"),
    QT_TRANSLATE_NOOP("Texts",
                      "Add your user to the group \"%1\" that owns it (sudo usermod -aG %2 $USER),"
                      " then log out and in again."),
    QT_TRANSLATE_NOOP("Texts",
                      "The port %1 is open in %2 as well, which may take the device's replies."),
    // The upload plan's refusals (exchange/UploadPlan).
    QT_TRANSLATE_NOOP("Texts",
                      "the device holds values the field checks refuse, so it may not have been"
                      " read right (%1); upload without changes only, giving those settings"),
    QT_TRANSLATE_NOOP("Texts",
                      "the device holds values the field checks refuse, so it may not have been"
                      " read right (%1); give those settings in the profile"),
    QT_TRANSLATE_NOOP("Texts",
                      "made from a short dump: only %1 of the %2 settings bytes came, nothing was"
                      " sent; download again, or remove \"%3\" after checking every field by"
                      " hand"),
    QT_TRANSLATE_NOOP("Texts",
                      "made from a short dump: only %1 of the %2 settings bytes came; download"
                      " again, or remove \"%3\" after checking every field by hand"),
    // The field rules (codec/FieldRules), as the problems of a file name them.
    QT_TRANSLATE_NOOP("Texts", "exactly %1 digits, not zero"),
    QT_TRANSLATE_NOOP("Texts", "exactly %1 digits"),
    QT_TRANSLATE_NOOP("Texts", "%1 to %2 digits"),
    QT_TRANSLATE_NOOP("Texts", "0 to %1"),
    // Reading and writing files (profile).
    QT_TRANSLATE_NOOP("Texts", "cannot read the file: %1"),
    QT_TRANSLATE_NOOP("Texts", "cannot write the file: %1"),
    QT_TRANSLATE_NOOP("Texts", "invalid JSON: %1"),
    QT_TRANSLATE_NOOP("Texts", "unknown key %1"),
    QT_TRANSLATE_NOOP("Texts", "a folder, not a file"),
    QT_TRANSLATE_NOOP("Texts", "not a regular file"),
    QT_TRANSLATE_NOOP("Texts", "larger than %1 MiB, far more than a profile or a reply holds"),
    QT_TRANSLATE_NOOP("Texts", "too large for a profile: %1"),
    QT_TRANSLATE_NOOP("Texts", "nested deeper than %1 levels"),
    QT_TRANSLATE_NOOP("Texts", "more than %1 values"),
    QT_TRANSLATE_NOOP("Texts", "more than %1 guests (%2)"),
    QT_TRANSLATE_NOOP("Texts", "not a profile: %1 must be %2"),
    QT_TRANSLATE_NOOP("Texts", "unsupported %1 %2 (this program reads %3)"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be a number, such as %2, not %3"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be a number of bytes below %2, not %3"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be a list of setting keys"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be an object of number: name"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1: a guest number is digits only"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: the profile must be a JSON object"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be a string"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be true or false"),
    QT_TRANSLATE_NOOP("Texts", "wrong type: %1 must be an array"),
    // Guest names (profile/PhoneBook).
    QT_TRANSLATE_NOOP("Texts", "name not UTF-8 text"),
    QT_TRANSLATE_NOOP("Texts", "name longer than %1 characters"),
    QT_TRANSLATE_NOOP("Texts", "name with a control character"),
    QT_TRANSLATE_NOOP("Texts", "the phone book %1 was not written: %2"),
    // A backup that could not be kept (profile/Backups).
    QT_TRANSLATE_NOOP("Texts", "No backup was kept of this download: %1. The download goes on."),
    QT_TRANSLATE_NOOP("Texts", "No backup was kept of this upload: %1. The upload goes on."),
    // A device server's port (serial/NetworkLine).
    QT_TRANSLATE_NOOP("Texts", "The server %1 refused the connection: nothing listens there."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 did not answer within %2 s."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 cannot be reached: %2."),
    QT_TRANSLATE_NOOP("Texts", "The connection to %1 broke: %2."),
    QT_TRANSLATE_NOOP("Texts",
                      "The server %1 closed the connection at once: it may serve its line to"
                      " another client."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 does not speak telnet: it is a raw port, tcp://%2."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 speaks telnet: it is rfc2217://%2."),
    QT_TRANSLATE_NOOP("Texts",
                      "The network to %1 has stalled: %2 bytes sent have not reached the server."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 closed the connection."),
    QT_TRANSLATE_NOOP("Texts", "The server %1 holds its line for another client: it said \"%2\"."),
    // A guest name the profile refuses, after where it stands (profile); last,
    // as it reads much.
    QT_TRANSLATE_NOOP("Texts", "%1[%2]: %3"),
};

struct SPattern {
    QRegularExpression expression;
    std::vector<int> numbers;  // the placeholder each capture stands for
    const char* english;
};

// The pattern as an expression: its words literally, each %N any text.
const std::vector<SPattern>& Patterns() {
    static const std::vector<SPattern> patterns = [] {
        std::vector<SPattern> made;
        static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
        for (const char* pattern : kPatterns) {
            const QString text = QString::fromUtf8(pattern);
            QString expression = QStringLiteral("^");
            std::vector<int> numbers;
            qsizetype at = 0;
            for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text);
                 it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                expression += QRegularExpression::escape(text.mid(at, m.capturedStart() - at)) +
                              QStringLiteral("(.+?)");
                numbers.push_back(text[m.capturedEnd() - 1].digitValue());
                at = m.capturedEnd();
            }
            expression += QRegularExpression::escape(text.mid(at)) + u'$';
            made.push_back(
                {QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption),
                 std::move(numbers), pattern});
        }
        return made;
    }();
    return patterns;
}

QString ShownText(const std::string& english, int depth) {
    const QString exact = TranslateText(kShownTextsContext, english.c_str());
    const QString source = QString::fromStdString(english);
    if (exact != source || depth > 2) return exact;
    for (const SPattern& pattern : Patterns()) {
        const QRegularExpressionMatch m = pattern.expression.match(source);
        if (!m.hasMatch()) continue;
        // The pieces go in as they are, but a sentence in them is shown too;
        // by number, as the translation may put them in another order.
        std::map<int, QString> pieces;
        for (std::size_t i = 0; i < pattern.numbers.size(); ++i) {
            const QString piece = m.captured(static_cast<int>(i) + 1);
            pieces.emplace(pattern.numbers[i], piece.contains(u' ')
                                                   ? ShownText(piece.toStdString(), depth + 1)
                                                   : piece);
        }
        // One pass, so that a piece holding "%2" stays as it is.
        const QString translated = QCoreApplication::translate(kShownTextsContext, pattern.english);
        QString text;
        for (qsizetype i = 0; i < translated.size(); ++i) {
            const auto found = i + 1 < translated.size() && translated[i] == u'%'
                                   ? pieces.find(translated[i + 1].digitValue())
                                   : pieces.end();
            if (found == pieces.end()) {
                text += translated[i];
            } else {
                text += found->second;
                ++i;
            }
        }
        return text;
    }
    return exact;
}

}  // namespace

QString ShownText(const std::string& english) { return ShownText(english, 0); }

QString ProblemsWords(const std::vector<profile::Problem>& problems, bool lines) {
    // In the words of profile::ProblemsText.
    QString text;
    for (const profile::Problem& problem : problems) {
        const QString line =
            QCoreApplication::translate("CPelionDlg", "%1: %2")
                .arg(SettingWords(profile::KeyLabel(problem.key)), ShownText(problem.rule));
        text += lines ? u'\n' + line : (text.isEmpty() ? QString() : QStringLiteral("; ")) + line;
    }
    return text;
}

QString RefusalWords(const upload_plan::SPlan& plan) {
    if (plan.refused.empty()) return ShownText(plan.refusal);
    // The problems list is rebuilt from the plan's data; a word without
    // spaces stands for it while the sentence around it is looked up.
    const std::string list = profile::ProblemsText(plan.refused, profile::EProblemsLayout::EInline);
    std::string english = plan.refusal;
    const std::size_t at = english.find(list);
    if (at == std::string::npos) return ShownText(plan.refusal);
    static constexpr char kList[] = "\x01list\x01";
    english.replace(at, list.size(), kList);
    QString text = ShownText(english);
    text.replace(QString::fromLatin1(kList), ProblemsWords(plan.refused, false));
    return text;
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

QString ChangesDetail(const upload_plan::SPlan& plan) {
    QString detail;
    if (plan.changes) {
        for (const profile::Change& change : plan.changes->changes) {
            detail += ChangeWords(change) + u'\n';
        }
    }
    if (detail.isEmpty())
        detail = QCoreApplication::translate("CPelionDlg",
                                             "No setting shown on the screen changes; the frames"
                                             " rewrite memory around them.") +
                 u'\n';
    return detail;
}

QString FramesWords(const upload_plan::SPlan& plan) {
    // In the words of the plan's Summary.
    return QCoreApplication::translate("CPelionDlg", "%1 of the %2 frames, in about %3")
        .arg(plan.sending.size())
        .arg(plan.frames.size())
        .arg(SecondsWords(plan.time));
}
