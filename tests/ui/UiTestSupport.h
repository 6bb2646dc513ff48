#pragma once
// Helpers for the widget tests: a recorder that answers every message box,
// a way to act on a modal dialog once it is up, and a main window shown
// modeless on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MessageBox.h"
#include "PelionDlg.h"
#include "WinApp.h"

struct RecordedBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    unsigned buttons;
};

// Answers every box: from the queue, else OK (or No for Yes/No boxes).
// onBox runs inside the box, as the user's reaction would.
class BoxRecorder {
public:
    BoxRecorder() {
        m_previous = SetMessageBoxHook([this](const MessageBoxRequest& request) {
            m_boxes.push_back(
                {request.text.ToUtf8(), request.caption.ToUtf8(), request.icon, request.buttons});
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
        m_dlg.EnableControls(true);
        m_dlg.GetDlgItem(IDC_GUEST_OK)->ShowWindow(SW_HIDE);
    }

    BoxRecorder m_boxes;
    CPelionDlg m_dlg;
};
