// The window in other languages: a pseudo-translation that marks every text
// the translators are given and makes it 40 % longer finds the texts that
// never pass through them and the controls too small for longer words; the
// three translations read as they should; and an English or C locale shows
// the seed's texts exactly.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTranslator>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "Backups.h"
#include "FakeServer.h"
#include "FieldRules.h"
#include "Language.h"
#include "PhoneBook.h"
#include "PortAccess.h"
#include "PortDriver.h"
#include "Profile.h"
#include "QueueTarget.h"
#include "Resource.h"
#include "RestoreBackupDlg.h"
#include "Ser2net.h"
#include "Serial.h"
#include "Settings.h"
#include "SettingsTable.h"
#include "ShownText.h"
#include "TorvaneVersion.h"
#include "UiTestSupport.h"
#include "UploadPlan.h"

namespace {

// Marked() looks for this opening bracket alone. The closing one shows in a failure message where
// a marked text ends, so a text joined from several translated pieces can be told apart by eye.
const QString kOpenMark = QStringLiteral("\u27e6");
const QString kCloseMark = QStringLiteral("\u27e7");

// Every text the sources give the translators, as lupdate found them.
QSet<QString> CatalogueKeys() {
    // The German file serves only as a list of sources here. Its translations are not read, so an
    // unfinished entry still counts as a text the translators were given.
    QSet<QString> keys;
    QFile file(QStringLiteral(TORVANE_TRANSLATIONS_DIR "/torvane_de.ts"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        // readNextStartElement() also returns false when it meets an end element, so false does
        // not mean the file is finished. The loop goes on until atEnd(), which a parse error
        // reaches as well.
        if (!xml.readNextStartElement()) continue;
        // A context's name stands before its messages, so the value kept here holds for the
        // sources that follow until the next name. The key joins the two with the unit separator
        // U+001F, the same way translate() builds it; change one and the other must follow.
        if (xml.name() == u"name") context = xml.readElementText();
        if (xml.name() == u"source") keys.insert(context + u'\x1f' + xml.readElementText());
    }
    // An empty set would make the pseudo-translator mark nothing, and the tests would then blame
    // the texts instead of the catalogue.
    EXPECT_FALSE(keys.isEmpty());
    return keys;
}

// Marks what the catalogue holds and pads it by 40 %, keeping a menu
// entry's shortcut after its tab. A text the sources never gave the
// translators stays as it is, and so does Qt's own.
class PseudoTranslator : public QTranslator {
public:
    PseudoTranslator() : m_keys(CatalogueKeys()) {}
    // A QTranslator without a loaded file calls itself empty by default. This one makes its texts
    // in translate(), so it has to say otherwise to be installed like a filled one.
    bool isEmpty() const override { return false; }
    // A null string tells Qt that this translator has no answer, so the next one or the source
    // text is used. The disambiguation and the plural count are ignored: messages that differ only
    // in these share one key.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (source == nullptr) return {};
        const QString text = QString::fromUtf8(source);
        if (!m_keys.contains(QString::fromUtf8(context) + u'\x1f' + text)) return {};
        // The part before the first tab is what gets marked and padded; the tab and what follows
        // go back on unchanged. A text without a tab has an empty tail, not a lone tab.
        const QString head = text.section(u'\t', 0, 0);
        const QString tail = text.contains(u'\t') ? u'\t' + text.section(u'\t', 1) : QString();
        // Integer arithmetic that rounds 40 % up: a head of 4 characters gets (16 + 9) / 10 = 2
        // tildes, one of 5 also gets (20 + 9) / 10 = 2, and one of 6 gets 3. "Open" thus becomes
        // the bracketed "Open~~".
        const qsizetype pad = (head.size() * 4 + 9) / 10;
        return kOpenMark + head + QString(pad, u'~') + kCloseMark + tail;
    }

private:
    QSet<QString> m_keys;
};

// Looks for the mark anywhere, not just at the start, so a sentence that begins with data or is
// put together from pieces passes once one translated piece is in it.
bool Marked(const QString& text) { return text.contains(kOpenMark); }

// Gives the text as it is drawn, for measuring: the shortcut after a tab is dropped, a single
// ampersand vanishes and a doubled one becomes one. "&Save && Exit" turns into "Save & Exit". An
// ampersand at the very end has nothing to underline and is kept.
QString Plain(QString text) {
    text = text.section(u'\t', 0, 0);
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

// What a person reads on a control, and where it does not fit.
struct Reading {
    QString what;  // for the failure message
    QString text;
};

// The words of the dialog's own widgets: captions, titles, column heads,
// names and descriptions for a screen reader, tool tips. Numbers, names and
// port names the user gave or the machine has are data and not read here.
std::vector<Reading> Readings(QWidget* window) {
    // The checks below are separate ifs, not a chain, so one widget can add several readings: its
    // text, its accessible name and description, and its tip. Empty label texts and titles can get
    // in; the test passes over them.
    std::vector<Reading> readings;
    readings.push_back({QStringLiteral("window title"), window->windowTitle()});
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isHidden() is true only for a widget hidden itself, not for one whose parent is not
        // shown. Child windows of their own are hidden until they open, so they are read all the
        // same.
        if (w->isHidden() && !w->isWindow()) continue;
        const QString name = QString::fromLatin1(w->metaObject()->className());
        // A label that shows a picture has no words to translate.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull())
            readings.push_back({QStringLiteral("label"), label->text()});
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
            readings.push_back({name, button->text()});
        if (auto* group = qobject_cast<QGroupBox*>(w))
            readings.push_back({QStringLiteral("group box"), group->title()});
        // The header is found because the search goes through all levels below the window. Only
        // the horizontal one is read, as the vertical one heads rows, not columns.
        if (auto* header = qobject_cast<QHeaderView*>(w);
            header && header->orientation() == Qt::Horizontal) {
            for (int i = 0; i < header->count(); ++i)
                readings.push_back({QStringLiteral("column"),
                                    header->model()->headerData(i, Qt::Horizontal).toString()});
        }
        if (!w->accessibleName().isEmpty())
            readings.push_back({name + QStringLiteral(" name"), w->accessibleName()});
        if (!w->accessibleDescription().isEmpty())
            readings.push_back({name + QStringLiteral(" description"), w->accessibleDescription()});
        if (!w->toolTip().isEmpty())
            readings.push_back({name + QStringLiteral(" tip"), w->toolTip()});
    }
    return readings;
}

// Width in pixels in the widget's own font, so controls with different fonts are measured each by
// its own. Clipped() compares it with the room the control gives its text.
int Advance(const QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(Plain(text));
}

// A text cut by its own control, or covered by a neighbour: what and why.
std::vector<std::string> Clipped(QWidget* window) {
    std::vector<std::string> clipped;
    const auto report = [&](const QString& text, const std::string& why) {
        clipped.push_back('"' + text.toStdString() + "\" " + why);
    };
    // geometry() is relative to the parent, so only direct children of the window have rectangles
    // that can be compared with one another for the overlap check at the end.
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isHidden()) continue;
        // Stays null except for a label with text and for a check box. The other kinds are checked
        // against their own size only and leave the loop before the neighbours are looked at.
        QRect needed;  // where the text reaches, in the window
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            // The whole text is measured as one line and held against the room inside the label's
            // frame and margins.
            const int width = Advance(label, label->text());
            if (width > label->contentsRect().width())
                report(label->text(), "is wider than its label");
            // Takes the width of the text, not of the label. A wide label with a short text may
            // therefore reach under a neighbour without a report, while a text that runs past its
            // label is followed to where it ends.
            needed = QRect(label->geometry().topLeft(), QSize(width, label->height()));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            // The style says how much is left for the text beside the tick box, so the check holds
            // for whatever style the tests run under. initFrom() gives the option the widget's
            // rectangle, state and font first; without it the style would measure an empty
            // control.
            const QRect room =
                box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            if (Advance(box, box->text()) > room.width())
                report(box->text(), "is cut in its check box");
            // The whole control counts here, not just its words, because it takes clicks over its
            // full area.
            needed = box->geometry();
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (Advance(button, button->text()) > room.width())
                report(button->text(), "is cut in its button");
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // The title's inset and padding from the group's own style.
            if (Advance(group, group->title()) + 10 > group->width())
                report(group->title(), "is wider than its group");
        } else if (auto* list = qobject_cast<QTableWidget*>(w)) {
            QHeaderView* header = list->horizontalHeader();
            // The style keeps this margin on both sides of a column head, hence twice. A head of
            // 60 pixels with a margin of 4 needs a section of at least 68.
            const int margin = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin);
            for (int i = 0; i < header->count(); ++i) {
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                if (Advance(header, text) + margin > header->sectionSize(i))
                    report(text, "is wider than its column");
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w);
                   combo && combo->property("torvaneControlId").toInt() == IDC_PARITY) {
            // The one list of words; the others hold port names and numbers.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // The edit field is what the frame and the arrow leave of the list. All entries are
            // measured against it, not just the chosen one, since the user may pick another.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                if (Advance(combo, combo->itemText(i)) > field.width())
                    report(combo->itemText(i), "is wider than its list");
            }
        }
        if (needed.isNull()) continue;
        for (QWidget* other : children) {
            // A group box encloses other controls by design, so overlapping one is no finding.
            if (other == w || other->isHidden() || qobject_cast<QGroupBox*>(other)) continue;
            // Only a label or a check box gets this far, as only these set the needed rectangle;
            // that is why the second cast below can be used without a check. Two controls that
            // cover each other can be reported twice, once from each side.
            if (other->geometry().intersects(needed))
                report(qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                : qobject_cast<QCheckBox*>(w)->text(),
                       "runs under a neighbour");
        }
    }
    return clipped;
}

// The texts of the window menu, its Language entry's opened too.
std::vector<QString> MenuTexts(CDialog& dialog) {
    std::vector<QString> texts;
    // The texts are copied while the menu is open, separators left out. Submenus are read one
    // level deep, each right after the entry that opens it.
    WithWindowMenu(dialog, [&](QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            texts.push_back(action->text());
            if (action->menu() != nullptr) {
                for (const QAction* sub : action->menu()->actions()) texts.push_back(sub->text());
            }
        }
        menu->close();
    });
    return texts;
}

// The Language entry's choices are written in their own languages, so the pseudo-translation test
// must leave them out when it looks for marks.
bool IsLanguageName(const QString& text) {
    for (const SLanguage& language : Languages()) {
        if (text == QString::fromUtf16(language.name)) return true;
    }
    return false;
}

// A main window built after the language is in place: its texts are taken
// as it is built.
class TranslatedWindow {
public:
    // The window is made the application's main window before it is created. The wait for it to
    // become active matters to the tests that send keys and move the focus, which need an active
    // window to arrive.
    TranslatedWindow() {
        AfxGetApp()->m_pMainWnd = m_dlg.get();
        EXPECT_TRUE(m_dlg->Create());
        m_dlg->GetWidget()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_dlg->GetWidget()));
    }
    // The application's pointer is cleared here because the dialog itself is deleted right
    // afterwards, with the members.
    ~TranslatedWindow() {
        m_dlg->DestroyWindow();
        AfxGetApp()->m_pMainWnd = nullptr;
    }
    CPelionDlg& operator*() { return *m_dlg; }
    CPelionDlg::TestView View() { return CPelionDlg::TestView(*m_dlg); }

    // Opens the built-in simulator through Option, as a user does.
    void OpenSimulator() {
        // The click at the end opens a modal dialog and does not return until that is closed, so
        // what to do inside it has to be arranged beforehand.
        WhenModal(
            [&](QWidget* dialog) {
                auto* port = qobject_cast<QComboBox*>(Control(View().SerialSetting(), IDC_PORT));
                // The simulator is the last entry of the port list, after the ports the machine
                // has.
                port->setCurrentIndex(port->count() - 1);
                // Read before the click on Open, while the dialog is sure to be up. The results go
                // into members so the test can judge them after the dialog has gone.
                m_serialReadings = Readings(dialog);
                m_serialClipped = Clipped(dialog);
                QTest::mouseClick(Control(View().SerialSetting(), IDC_OPEN_CLOSE), Qt::LeftButton);
                // If opening the port has left the dialog up, Escape ends it; otherwise the modal
                // loop would keep the test waiting.
                if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
            },
            m_dlg->GetWidget());
        QTest::mouseClick(Control(*m_dlg, IDC_OPTION), Qt::LeftButton);
    }
    // The About box's words and what it cuts.
    void ReadAbout() {
        WhenModal(
            [&](QWidget* dialog) {
                m_aboutReadings = Readings(dialog);
                m_aboutClipped = Clipped(dialog);
                QTest::keyClick(dialog, Qt::Key_Escape);
            },
            m_dlg->GetWidget());
        QTest::mouseClick(Control(*m_dlg, IDC_ABOUT), Qt::LeftButton);
    }

    // The backup chooser, with a backup of each kind.
    void ReadRestore() {
        const std::vector<backups::Set> sets{
            {"2027-01-02_10-00-00.000", "download", "COM1", {"settings.json"}},
            {"2027-01-01_09-00-00.000", "upload", "COM1", {"settings.json"}}};
        // The chooser is made here from fixed data instead of being opened from the window, so the
        // test needs no backups on disk. DoModal() blocks, which is why the reading is arranged
        // before it.
        CRestoreBackupDlg chooser(sets, m_dlg.get());
        WhenModal(
            [&](QWidget* dialog) {
                m_restoreReadings = Readings(dialog);
                m_restoreClipped = Clipped(dialog);
                QTest::keyClick(dialog, Qt::Key_Escape);
            },
            m_dlg->GetWidget());
        chooser.DoModal();
    }

    // These stay empty until the method that opens the dialog in question has run. A test that
    // checks them without that call would pass without having looked at anything.
    std::vector<Reading> m_serialReadings, m_aboutReadings, m_restoreReadings;
    std::vector<std::string> m_serialClipped, m_aboutClipped, m_restoreClipped;

private:
    // The order of these members matters. They are built from top to bottom, so both variables
    // already point to fresh folders when the dialog's constructor runs, and destroyed from bottom
    // to top, so the dialog is gone before the folders are removed.
    QTemporaryDir m_dataHome;
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_dataHome.path().toStdString()};
    QTemporaryDir m_runtimeHome;
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtimeHome.path().toStdString()};
    std::unique_ptr<CPelionDlg> m_dlg = std::make_unique<CPelionDlg>();
};

// Installs a language for one test; English again after it.
class LanguageScope {
public:
    // The language belongs to the whole process, and a window takes its texts while it is built. A
    // test must therefore declare this scope before its TranslatedWindow, which also makes the
    // window go first at the end.
    explicit LanguageScope(const QString& code) { InstallLanguage(code); }
    ~LanguageScope() { InstallLanguage(QStringLiteral("en")); }
};

}  // namespace

TEST(PseudoTranslationTest, EveryTextIsTranslatableAndFitsWhenLonger) {
    PseudoTranslator pseudo;
    // The inner block makes the window and the recorder end before the translator is taken out
    // again. If the ASSERT inside returns early, the QTranslator destructor removes it from the
    // application.
    QCoreApplication::installTranslator(&pseudo);
    {
        BoxRecorder boxes;
        TranslatedWindow window;
        CPelionDlg& dlg = *window;
        window.View().EnableControls(true);  // Learn and the time fields read as they do in use
        window.OpenSimulator();
        window.ReadAbout();
        window.ReadRestore();
        // Boxes of the window's own and of the check below it.
        WithWindowMenu(dlg, [](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                // The pseudo-translation keeps the English source between its marks, so the entry
                // can still be found by its word.
                if (!action->text().contains(QStringLiteral("Forget"))) continue;
                EXPECT_TRUE(action->isEnabled());
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                // Return runs the entry, which closes the menu. Only when no entry was found is
                // the menu closed by hand below, or the open menu would hold up the test.
                return;
            }
            ADD_FAILURE() << "no Forget entry";
            menu->close();
        });
        Control(dlg, IDC_SET_HOUR)->setFocus();
        // 99 lies outside the 0 to 23 an hour may have. Moving the focus on to the minutes then
        // leaves the field the way a user would, with the wrong value in it.
        dlg.GetDlgItem(IDC_SET_HOUR)->SetWindowText(u"99");
        Control(dlg, IDC_SET_MINUTE)->setFocus();
        dlg.GetWidget()->close();  // asks, and the recorder says No
        // The answer No has kept the window open, so it can still be read. Reading it this late
        // also takes in texts that the steps above have changed.
        std::vector<Reading> readings = Readings(dlg.GetWidget());
        for (std::vector<Reading>* more :
             {&window.m_serialReadings, &window.m_aboutReadings, &window.m_restoreReadings})
            readings.insert(readings.end(), more->begin(), more->end());
        for (const Reading& r : readings) {
            if (r.text.isEmpty()) continue;
            EXPECT_TRUE(Marked(r.text)) << r.what.toStdString() << " \"" << r.text.toStdString()
                                        << "\" never reached the translators";
        }
        for (const QString& text : MenuTexts(dlg)) {
            if (IsLanguageName(text)) continue;  // each in its own language, always
            EXPECT_TRUE(Marked(text)) << "menu entry \"" << text.toStdString() << '"';
        }
        // Without a least number, the loop below would pass just as well if no box had come up at
        // all.
        ASSERT_GE(boxes.Boxes().size(), 3u);
        for (const RecordedBox& box : boxes.Boxes()) {
            EXPECT_TRUE(Marked(QString::fromStdString(box.text))) << "box \"" << box.text << '"';
        }
        std::vector<std::string> clipped = Clipped(dlg.GetWidget());
        clipped.insert(clipped.end(), window.m_serialClipped.begin(), window.m_serialClipped.end());
        clipped.insert(clipped.end(), window.m_aboutClipped.begin(), window.m_aboutClipped.end());
        clipped.insert(clipped.end(), window.m_restoreClipped.begin(),
                       window.m_restoreClipped.end());
        // Compared with an empty list instead of counted, so a failure prints the texts that were
        // cut and the reason for each.
        EXPECT_EQ(clipped, std::vector<std::string>{});
    }
    QCoreApplication::removeTranslator(&pseudo);
}

namespace {

struct LanguageCase {
    const char* language;  // LANGUAGE as the desktop sets it
    const char* code;
    const char* download;
    const char* upload;
    const char* option;
    const char* opened;     // the box after Open
    const char* openEntry;  // the window menu's first file entry
    const char* yes;        // Qt's own button of a Yes/No box
    const char* off;        // a switch's check box
    const char* on;
};

// Adds nothing of its own; it only carries the parameter to the TEST_P below.
class LanguageTest : public ::testing::TestWithParam<LanguageCase> {};

}  // namespace

TEST_P(LanguageTest, TheDesktopsLanguageNamesButtonsBoxesAndMenu) {
    const LanguageCase& c = GetParam();
    std::optional<ScopedEnv> language;
    language.emplace("LANGUAGE", c.language);
    // LANG stays at C and the two LC_ variables are emptied, so LANGUAGE alone names the language
    // and the settings of the machine that runs the test have no say.
    ScopedEnv lang("LANG", "C");
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "");
    // An ASSERT, because with the wrong language every comparison after it would fail and hide
    // this cause.
    ASSERT_EQ(DesktopLanguage(), QString::fromLatin1(c.code));
    LanguageScope installed(DesktopLanguage());
    // This text and its context are Qt's, not the program's: installing a language has to bring
    // Qt's own translations too, or the boxes would mix two languages.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes));

    BoxRecorder boxes;
    TranslatedWindow window;
    EXPECT_EQ(Text(*window, IDC_DOWNLOAD), c.download);
    EXPECT_EQ(Text(*window, IDC_UPLOAD), c.upload);
    EXPECT_EQ(Text(*window, IDC_OPTION), c.option);
    EXPECT_EQ(Text(*window, IDC_SSM), c.off);
    window.OpenSimulator();
    // Comparing the full list also proves that opening the port showed one box and no second one.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.opened});
    const std::vector<std::pair<std::string, bool>> entries = WindowMenuEntries(*window);
    // Stops the test before the index 2 below could reach past the end of a shorter menu.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[2], (std::pair<std::string, bool>{c.openEntry, true}));
    // Nothing the translators were given is left in English.
    EXPECT_EQ(window.m_serialClipped, std::vector<std::string>{});
    EXPECT_EQ(Clipped((*window).GetWidget()), std::vector<std::string>{});
    // A switch names its state in the language after a click.
    QTest::mouseClick(Control(*window, IDC_SSM), Qt::LeftButton);
    EXPECT_EQ(Text(*window, IDC_SSM), c.on);
}

// The three values of LANGUAGE differ in form on purpose of coverage: one with region and
// encoding, one list, one bare code. The last argument names each run after its code, so a failure
// reads ".../de" and not ".../0"; such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ThreeLanguages, LanguageTest,
    ::testing::Values(
        LanguageCase{"de_DE.UTF-8", "de", "Auslesen", "Schreiben", "Optionen",
                     "Erfolgreich geöffnet!", "Einstellungsdatei öffnen ...", "&Ja", "AUS", "EIN"},
        LanguageCase{"it_IT:en", "it", "Leggi", "Scrivi", "Opzioni", "Apertura riuscita!",
                     "Apri file impostazioni...", "&Sì", "OFF", "ON"},
        LanguageCase{"es", "es", "Leer", "Escribir", "Opciones", "¡Abierto correctamente!",
                     "Abrir archivo de configuración...", "&Sí", "OFF", "ON"}),
    [](const auto& info) { return std::string(info.param.code); });

// A plain TEST shares the suite's name but not the fixture class, so there is no GetParam() here.
// The parameterised runs are listed apart, under the prefix ThreeLanguages.
TEST(LanguageTest, TheCLocaleShowsTheSeedsEnglishExactly) {
    ScopedEnv language("LANGUAGE", "");
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "");
    ScopedEnv lang("LANG", "C");
    ASSERT_EQ(DesktopLanguage(), QStringLiteral("en"));
    LanguageScope installed(DesktopLanguage());
    BoxRecorder boxes;
    TranslatedWindow window;
    CPelionDlg& dlg = *window;
    // The template is the seed's own text in UTF-16. The lengths are passed along with the data
    // below, so the conversion does not rely on a closing zero.
    const DialogTemplate& t = *dlg.GetTemplate();
    EXPECT_EQ(dlg.GetWidget()->windowTitle(),
              QString::fromUtf16(t.caption.data(), t.caption.size()));
    // Every label, box and button of the template, in its order.
    std::vector<QString> shown;
    std::vector<QString> seed;
    for (QWidget* w : dlg.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The property holds the control's index in the template. Widgets without it do not come
        // from the template and have no text to be compared with.
        const QVariant at = w->property("torvaneTemplateOrder");
        if (!at.isValid()) continue;
        const ControlTemplate& c = t.controls[static_cast<std::size_t>(at.toInt())];
        if (c.text.empty()) continue;
        // Each seed text should be matched by one shown text. A control with text that is none of
        // the three kinds below would add to one list only, and the comparison after the loop
        // would fail.
        seed.push_back(QString::fromUtf16(c.text.data(), c.text.size()));
        if (auto* label = qobject_cast<QLabel*>(w)) shown.push_back(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) shown.push_back(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) shown.push_back(group->title());
    }
    EXPECT_EQ(shown, seed);
    // The loop walks over widgets, so it cannot notice a template control that never became one.
    // Counting the texts in the template itself closes that gap.
    const auto withText = std::count_if(t.controls.begin(), t.controls.end(),
                                        [](const ControlTemplate& c) { return !c.text.empty(); });
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(withText));
    window.OpenSimulator();
    // The question is answered with No, so the window is still there when its menu is read
    // afterwards.
    dlg.GetWidget()->close();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Open success!", "Application exit confirmation?"}));
    EXPECT_EQ(WindowMenuEntries(dlg).back(),
              (std::pair<std::string, bool>{"About Pelion...", true}));
}

TEST(LanguageTest, TheEnvironmentIsReadAsQtReadsIt) {
    // The rows settle the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, where the first that is not
    // empty decides. Region, encoding and modifier are dropped: "it_IT@euro" gives "it" although
    // LC_MESSAGES says Spanish. A language that is not offered gives "en" and does not fall
    // through to the next variable.
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } const cases[] = {
        {"", "", "", "", "en"},
        {"", "", "", "C", "en"},
        {"", "", "", "POSIX", "en"},
        {"", "", "", "de_AT.UTF-8", "de"},
        {"", "", "es_ES.UTF-8", "de_DE.UTF-8", "es"},
        {"", "it_IT@euro", "es_ES", "de_DE", "it"},
        {"fr:es:de", "", "", "it_IT.UTF-8", "es"},  // the first of the list that is ours
        {"fr", "", "", "de_DE.UTF-8", "en"},        // LANGUAGE speaks, and we have no French
        {"", "", "", "pt_BR", "en"},
        {"de-CH", "", "", "", "de"},
    };
    for (const Case& c : cases) {
        // The variables come from this map through the lookup passed in, so the real environment
        // is left alone. at() throws on a name outside these four, which would show that another
        // variable had been asked for.
        const std::map<std::string, std::string> env{{"LANGUAGE", c.language},
                                                     {"LC_ALL", c.all},
                                                     {"LC_MESSAGES", c.messages},
                                                     {"LANG", c.lang}};
        const QString got =
            DesktopLanguage([&](const char* name) { return QString::fromStdString(env.at(name)); });
        EXPECT_EQ(got.toStdString(), c.expected)
            << c.language << " | " << c.all << " | " << c.messages << " | " << c.lang;
    }
}

TEST(LanguageTest, TheMenusChoiceIsKeptBesideThePasswordAndWinsOverTheDesktop) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("torvane.ini"));
    ScopedEnv language("LANGUAGE", "de");
    // The file does not exist yet: no choice is an empty string, and the start language then
    // follows the desktop.
    EXPECT_EQ(ChosenLanguage(path), QString());
    EXPECT_EQ(StartLanguage(path), QStringLiteral("de"));
    KeepChosenLanguage(path, QStringLiteral("es"));
    EXPECT_EQ(StartLanguage(path), QStringLiteral("es"));
    // The file holds a language but no password so far, so the factory one is expected. The
    // language is checked again afterwards because reading the password must not cost the choice
    // kept in the same file.
    EXPECT_EQ(ReadDefaultPassword(path), FactoryPassword());
    EXPECT_EQ(StartLanguage(path), QStringLiteral("es"));
    // The same file keeps a password, so neither the group nor others may read it.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    KeepChosenLanguage(path, QStringLiteral("xx"));  // none of ours: the desktop's again
    EXPECT_EQ(StartLanguage(path), QStringLiteral("de"));
}

TEST(LanguageTest, ChoosingALanguageInTheMenuSaysWhenItTakesEffect) {
    BoxRecorder boxes;
    TranslatedWindow window;
    CPelionDlg& dlg = *window;
    // Picks a language through the open menu. Only the entry with a submenu is of interest; the
    // return after the key press leaves the menu to close by the choice, and the failure below is
    // reached when the entry or the name is not there.
    const auto choose = [&](const QString& name) {
        WithWindowMenu(dlg, [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu() == nullptr) continue;
                EXPECT_EQ(EntryText(action), "Language");
                std::vector<std::string> names;
                for (QAction* sub : action->menu()->actions())
                    names.push_back(sub->text().toStdString());
                // Each name stands in its own language, so a user who cannot read the current one
                // still finds theirs. The order is part of the check.
                EXPECT_EQ(names,
                          (std::vector<std::string>{"English", "Deutsch", "Italiano", "Español"}));
                // By keyboard, as a user does: into the entry, then the language.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Right);
                for (QAction* sub : action->menu()->actions()) {
                    if (sub->text() == name) {
                        action->menu()->setActiveAction(sub);
                        QTest::keyClick(action->menu(), Qt::Key_Return);
                        return;
                    }
                }
            }
            ADD_FAILURE() << "no Language entry";
            menu->close();
        });
        // Lets the events that the choice has left in the queue run before the caller looks at
        // boxes and settings.
        QApplication::processEvents();
    };
    choose(QStringLiteral("Italiano"));
    EXPECT_EQ(ChosenLanguage(SettingsFilePath()), QStringLiteral("it"));
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"Torvane will show Italiano from its next start."});
    // The entry ticked is the one the next start takes.
    WithWindowMenu(dlg, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu() == nullptr) continue;
            // Checks the ticks in both directions: Italiano has one and the other three have none,
            // although the window itself still runs in English.
            for (QAction* sub : action->menu()->actions())
                EXPECT_EQ(sub->isChecked(), sub->text() == QStringLiteral("Italiano"))
                    << sub->text().toStdString();
        }
        menu->close();
    });
    // Forgets the box of the first choice, so the empty list expected below speaks for the second
    // one alone.
    boxes.Clear();
    choose(QStringLiteral("English"));  // back to what runs: nothing to wait for
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(ChosenLanguage(SettingsFilePath()), QStringLiteral("en"));
}

namespace {

// What the plain layers write that the window shows, made by the layers
// themselves.
std::vector<std::string> LayerSentences(const QTemporaryDir& scratch) {
    // The order of the first five sentences is fixed, as the test below picks some by index: 0 is
    // the missing port, 1 the plain file, 2 COM99, 3 the unknown simulator, 4 the denied access.
    // New sentences belong after these; the later ones are found by how they start.
    std::vector<std::string> sentences;
    CPortDriver driver;
    CSerialMFC port;
    QueueTarget target;
    const SLineSettings line;
    const QString plainFile = scratch.filePath(QStringLiteral("plain"));
    // Creates an empty file and closes it at the end of the statement, when the temporary QFile
    // goes. It serves twice: as a path that is no port, and further down as a backup folder that
    // is none.
    QFile(plainFile).open(QIODevice::WriteOnly);
    for (const std::string& name : {std::string("/nonexistent/ttyTorvane"), plainFile.toStdString(),
                                    std::string("COM99"), std::string("torvane-sim:nosuch")}) {
        sentences.push_back(driver.Open(port, name, line, &target).reason);
    }
    sentences.push_back(AccessDeniedText("/dev/ttyS0", "dialout"));
    // A device server's port: nothing listens there, and one that hangs up at once.
    sentences.push_back(
        driver.Open(port, "tcp://127.0.0.1:" + std::to_string(CSer2net::FreePort()), line, &target)
            .reason);
    {
        CFakeServer server([](int) {});
        sentences.push_back(driver.Open(port, server.Name(false), line, &target).reason);
    }
    const std::vector<profile::Problem> refused{{"setHour", "0 to 23"}};
    sentences.push_back(upload_plan::RefusedBaseRefusal(refused, true));
    sentences.push_back(upload_plan::RefusedBaseRefusal(refused, false));
    // Only the count of missing bytes matters to the sentence, so the rest of the object keeps its
    // defaults. The two calls cover the sentence with its added ending and without.
    CPelionMode shortDump;
    shortDump.m_dumpMissing = 100;
    sentences.push_back(upload_plan::ShortDumpRefusal(shortDump, ", nothing was sent"));
    sentences.push_back(upload_plan::ShortDumpRefusal(shortDump, ""));
    // Goes through the settings table itself, so a setting added there with a rule is covered
    // without a change here. A setting without a rule has no sentence.
    for (const settings::Setting& setting : settings::kSettings) {
        if (setting.rule.kind != field_rules::Rule::Kind::kNone)
            sentences.push_back(field_rules::RuleText(setting.rule));
    }
    // One name for each way to be wrong: 70 characters where 64 are allowed, a control character,
    // and a byte that cannot occur in UTF-8.
    for (const std::string& name :
         {std::string(70, 'a'), std::string("a\x01"), std::string("\xff")})
        sentences.push_back(phone_book::NameProblem(name));
    // A JSON array of `count` copies of `item`.
    const auto List = [](int count, const std::string& item) {
        std::string list = "[" + item;
        for (int i = 1; i < count; ++i) list += "," + item;
        return list + "]";
    };
    // Files that are no profile.
    for (const std::string& text :
         {std::string("[1]"), std::string("{\"ssm\": 1}"), std::string("{\"admin\": 5}"),
          std::string("{\"nosuch\": 1}"), std::string("{\"format\": \"x\"}"),
          std::string("{\"version\": \"x\"}"), std::string("{\"version\": 7}"),
          std::string("{\"shortDump\": -1}"), std::string("{\"refusedValues\": 1}"),
          std::string("{\"guests\": 1}"), std::string("{\"guests\": [1]}"),
          "{\"guests\": " + List(300, "\"\"") + "}",
          std::string("{\"guestNames\": 1}"), std::string("{\"guestNames\": {\"ab\": \"x\"}}"),
          std::string("{\"guestNames\": {\"1\": 5}}"),
          "{\"guestNames\": {\"1\": \"" + std::string(70, 'a') + "\"}}",
          std::string(20, '[') + std::string(20, ']'), List(9000, "0")}) {
        // Each of these texts has to be refused. Should one be accepted, "parsed" goes into the
        // list, and as no pattern matches that word the test reports it. "read" and "kept" below
        // work the same way.
        try {
            profile::ParseGiven(text);
            sentences.push_back("parsed");
        } catch (const profile::Error& error) {
            sentences.push_back(error.what());
        }
    }
    try {
        // Hands over a folder where a file is expected, to get the sentence for a failed read.
        profile::ReadFile(scratch.path().toStdString());
        sentences.push_back("read");
    } catch (const profile::Error& error) {
        sentences.push_back(error.what());
    }
    // A folder that is a file keeps no backup.
    for (const char* kind : {"download", "upload"}) {
        // Keep() returns a text when it fails and nothing when it succeeds, so value_or() turns an
        // unexpected success into a word the test will reject.
        backups::CKeeper keeper;
        sentences.push_back(keeper
                                .Keep(plainFile.toStdString(), std::chrono::system_clock::now(),
                                      kind, {{"bin", "x"}})
                                .value_or("kept"));
    }
    return sentences;
}

}  // namespace

TEST(PlainLayerTextTest, TheLayersSentencesReachTheTranslatorsWithTheirPieces) {
    QTemporaryDir scratch;
    ScopedEnv runtime("XDG_RUNTIME_DIR", scratch.path().toStdString());
    // Made before any translator is installed, so the sentences are in English. What shows up
    // translated later is ShownText()'s doing alone: it has to recognise the finished sentence and
    // the pieces in it.
    const std::vector<std::string> sentences = LayerSentences(scratch);
    {
        PseudoTranslator pseudo;
        QCoreApplication::installTranslator(&pseudo);
        for (const std::string& sentence : sentences) {
            EXPECT_TRUE(Marked(ShownText(sentence))) << sentence << " matches no pattern";
        }
        QCoreApplication::removeTranslator(&pseudo);
    }
    // Other texts show as they came.
    EXPECT_EQ(ShownText("Something no layer writes."),
              QStringLiteral("Something no layer writes."));

    LanguageScope german(QStringLiteral("de"));
    // The path is a piece of data inside the sentence and has to come out of the translation as it
    // went in.
    EXPECT_EQ(ShownText(sentences[0]).toStdString(),
              "Es gibt keinen Port /nonexistent/ttyTorvane.");
    EXPECT_EQ(
        ShownText(sentences[1]).toStdString(),
        scratch.filePath(QStringLiteral("plain")).toStdString() + " ist kein serieller Port.");
    EXPECT_EQ(ShownText(sentences[2]).toStdString(),
              "Es gibt keinen Port COM99: COM-Ports gehen von COM1 bis COM32.");
    EXPECT_EQ(ShownText(sentences[4]).toStdString(),
              "Sie haben keine Berechtigung, /dev/ttyS0 zu öffnen. Fügen Sie Ihren Benutzer der"
              " Gruppe „dialout“ hinzu, der er gehört (sudo usermod -aG dialout $USER), und"
              " melden Sie sich danach ab und wieder an.");
    // A rule's text is also shown by itself, outside any refusal, so it needs to be recognised
    // without a sentence around it.
    EXPECT_EQ(ShownText("exactly 5 digits, not zero").toStdString(), "genau 5 Ziffern, nicht null");
    // A sentence inside a sentence is shown in words too.
    const auto made = [&](std::string_view start) {
        // The first match wins, so a start has to be long enough to tell its sentence from earlier
        // ones. If none fits, the empty string makes the comparison fail with the expected text in
        // the message.
        const auto found = std::find_if(sentences.begin(), sentences.end(), [&](const std::string& s) {
            return s.starts_with(start);
        });
        return found == sentences.end() ? std::string() : *found;
    };
    EXPECT_EQ(ShownText(made("too large for a profile: nested")).toStdString(),
              "zu groß für ein Profil: tiefer als 8 Ebenen verschachtelt");
    // The path to the entry is data and stays as it is; only the complaint after the colon is
    // translated.
    EXPECT_EQ(ShownText(made("\"guestNames\"[\"1\"]: ")).toStdString(),
              "\"guestNames\"[\"1\"]: Name länger als 64 Zeichen");
    EXPECT_EQ(ShownText(made("unsupported")).toStdString(),
              "nicht unterstützte \"version\" 7 (dieses Programm liest 1)");
}

// The values a plan refuses are listed in words in its refusal.
TEST(PlainLayerTextTest, ARefusedPlanNamesItsProblemsInWords) {
    // The plan carries its problems twice, as a list and inside the finished English sentence.
    // RefusalWords() has to give both in the user's language.
    upload_plan::SPlan plan;
    plan.refused = {{"setHour", "0 to 23"}, {"setMinute", "0 to 59"}};
    plan.refusal = upload_plan::RefusedBaseRefusal(plan.refused, true);
    // With no translator installed the result must equal the stored refusal letter for letter,
    // which ties the wording of the two functions together.
    EXPECT_EQ(RefusalWords(plan).toStdString(), plan.refusal);
    {
        PseudoTranslator pseudo;
        QCoreApplication::installTranslator(&pseudo);
        const QString shown = RefusalWords(plan);
        EXPECT_TRUE(Marked(shown)) << shown.toStdString();
        // Each label and rule on its own way to the translators.
        EXPECT_FALSE(shown.contains(QStringLiteral("Set Hour: 0 to 23"))) << shown.toStdString();
        // The same check across the border between two problems: the end of the first rule and the
        // label of the second.
        EXPECT_FALSE(shown.contains(QStringLiteral("0 to 23; Set"))) << shown.toStdString();
        QCoreApplication::removeTranslator(&pseudo);
    }
    LanguageScope german(QStringLiteral("de"));
    // The fields' internal names have become the labels of the window, and "to" inside the range
    // is translated while its numbers stay.
    EXPECT_TRUE(RefusalWords(plan).contains(QStringLiteral("(Setzen Stunde: 0 bis 23; ")))
        << RefusalWords(plan).toStdString();
    EXPECT_TRUE(RefusalWords(plan).startsWith(QStringLiteral("das Gerät enthält Werte")));
}
