#pragma once
// Helpers for the widget tests: a recorder that answers every message box,
// a way to act on a modal dialog once it is up, and a main window shown
// modeless on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FileDialog.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "PelionDlgView.h"
#include "ScopedEnv.h"
#include "WinApp.h"

struct RecordedBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    unsigned buttons;
    std::string detail;
};

// Answers every box: from the queue, else OK (or No for Yes/No boxes).
// onBox runs inside the box, as the user's reaction would.
class BoxRecorder {
public:
    BoxRecorder() {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            m_boxes.push_back({request.text.ToUtf8(), request.caption.ToUtf8(), request.icon,
                               request.buttons, request.detail.ToUtf8()});
            if (m_onBox) m_onBox(request);
            if (!m_answers.empty()) {
                const int answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            }
            return request.buttons == MB_YESNO ? IDNO : IDOK;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(std::move(m_previous)); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const RecordedBox& box : m_boxes) texts.push_back(box.text);
        return texts;
    }
    const std::vector<RecordedBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }
    void Answer(int answer) { m_answers.push_back(answer); }
    void OnBox(std::function<void(const MessageBoxRequest&)> action) {
        m_onBox = std::move(action);
    }

private:
    MessageBoxHook m_previous;
    std::vector<RecordedBox> m_boxes;
    std::deque<int> m_answers;
    std::function<void(const MessageBoxRequest&)> m_onBox;
};

// Answers every file dialog with the next queued path (none left: cancelled)
// and keeps the requests; stands in for the desktop's folder view too.
class FileDialogRecorder {
public:
    FileDialogRecorder() {
        m_previous = SetFileDialogHook([this](const FileDialogRequest& request) {
            m_requests.push_back(request);
            if (m_answers.empty()) return CString();
            CString answer = CString::FromUtf8(m_answers.front());
            m_answers.pop_front();
            return answer;
        });
        m_previousFolder = SetOpenFolderHook([this](const CString& folder) {
            m_folders.push_back(folder.ToUtf8());
            return true;
        });
    }
    ~FileDialogRecorder() {
        SetFileDialogHook(std::move(m_previous));
        SetOpenFolderHook(std::move(m_previousFolder));
    }
    void Answer(const std::string& path) { m_answers.push_back(path); }
    const std::vector<FileDialogRequest>& Requests() const { return m_requests; }
    const std::vector<std::string>& Folders() const { return m_folders; }

private:
    FileDialogHook m_previous;
    OpenFolderHook m_previousFolder;
    std::deque<std::string> m_answers;
    std::vector<FileDialogRequest> m_requests;
    std::vector<std::string> m_folders;
};

// A menu entry's text as the user reads it: no mnemonic, no shortcut.
inline std::string EntryText(const QAction* action) {
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text.toStdString();
}

// Opens the window menu with Alt+Space and runs action on it while it is up;
// action closes it or picks an entry.
inline void WithWindowMenu(CDialog& dialog, const std::function<void(QMenu*)>& action) {
    // A popup or box that just closed may still hold the activation.
    QWidget* window = dialog.GetWidget();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    bool seen = false;
    // Polls from inside the menu's own loop; stopped once the key has been
    // handled, so a menu that never opens cannot hold the test up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        poll.stop();
        seen = true;
        action(menu);
    });
    poll.start(5);
    QTest::keyClick(window, Qt::Key_Space, Qt::AltModifier);
    poll.stop();
    EXPECT_TRUE(seen) << "the window menu did not open";
}

// The window menu's entries as it opens, with whether each can be chosen.
inline std::vector<std::pair<std::string, bool>> WindowMenuEntries(CDialog& dialog) {
    std::vector<std::pair<std::string, bool>> entries;
    WithWindowMenu(dialog, [&](QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries.emplace_back(EntryText(action), action->isEnabled());
        }
        menu->close();
    });
    return entries;
}

// Picks the entry by keyboard, as the user does; false when it is missing or
// grayed (then the menu closes without a choice).
inline bool ChooseFromWindowMenu(CDialog& dialog, const std::string& entry) {
    bool chosen = false;
    WithWindowMenu(dialog, [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (EntryText(action) == entry && action->isEnabled()) {
                menu->setActiveAction(action);
                chosen = true;
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    return chosen;
}

// Runs action on the next modal dialog that comes up (other than `except`),
// from the event loop of that dialog.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* except = nullptr) {
    auto* timer = new QTimer();
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, action, except, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != except && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog came up";
        }
    });
    timer->start(5);
}

inline QWidget* Control(CDialog& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item ? item->GetWidget() : nullptr;
}

inline std::string Text(CDialog& dialog, int id) {
    return dialog.GetDlgItem(id)->GetWindowText().ToUtf8();
}

// The numbered controls of a dialog's template that are enabled, and all of
// them.
inline std::set<int> EnabledControls(CDialog& dialog) {
    std::set<int> enabled;
    for (const ControlTemplate& c : dialog.GetTemplate()->controls) {
        if (c.id != IDC_STATIC && Control(dialog, c.id)->isEnabled()) enabled.insert(c.id);
    }
    return enabled;
}

inline std::set<int> AllControls(CDialog& dialog) {
    std::set<int> all;
    for (const ControlTemplate& c : dialog.GetTemplate()->controls) {
        if (c.id != IDC_STATIC) all.insert(c.id);
    }
    return all;
}

// The main window shown modeless and active, as the user sees it.
class MainWindowTest : public ::testing::Test {
protected:
    explicit MainWindowTest(std::vector<std::pair<CString, CString>> extraPorts = {})
        : m_dlg(nullptr, std::move(extraPorts)) {}

    void SetUp() override {
        AfxGetApp()->m_pMainWnd = &m_dlg;
        ASSERT_TRUE(m_dlg.Create());
        QWidget* window = m_dlg.GetWidget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        m_dlg.DestroyWindow();
        AfxGetApp()->m_pMainWnd = nullptr;
    }

    // Every numbered control enabled, as with an open port.
    void EnableAll() {
        View().EnableControls(true);
        m_dlg.GetDlgItem(IDC_GUEST_OK)->ShowWindow(SW_HIDE);
    }

    CPelionDlg::TestView View() { return CPelionDlg::TestView(m_dlg); }

    // Each test's own data folder: the names one test teaches the phone book
    // do not show in the next.
    QTemporaryDir m_dataHome;
    ScopedEnv m_dataEnv{"XDG_DATA_HOME", m_dataHome.path().toStdString()};
    // And its own runtime folder: a torvane-sim the tester keeps running is
    // not offered in the port list the tests look at.
    QTemporaryDir m_runtimeHome;
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtimeHome.path().toStdString()};
    BoxRecorder m_boxes;
    CPelionDlg m_dlg;
};
