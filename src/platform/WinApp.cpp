/*
 * Registers the first application object constructed as the global one and runs it; the
 * QApplication lives only inside Run, so widgets must not be created before InitInstance.
 */
#include "WinApp.h"

#include <QApplication>

namespace {
CWinAppEx* g_app = nullptr;
}

CWinAppEx::CWinAppEx() {
    if (g_app == nullptr) g_app = this;
}

CWinAppEx::~CWinAppEx() {
    // A later object never registered itself, so its end must leave the first one in place.
    if (g_app == this) g_app = nullptr;
}

bool CWinAppEx::InitInstance() {
    return true;
}

int CWinAppEx::Run(int argc, char** argv) {
    QApplication application(argc, argv);
    InitInstance();
    m_pMainWnd = nullptr;
    return 0;
}

CWinAppEx* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}
