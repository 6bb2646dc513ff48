/*
 * Keeps the dialog on InitInstance's stack, so m_pMainWnd is set only while it exists; returning
 * false then ends the program without a message loop.
 */
#include "PelionApp.h"

#include "PelionDlg.h"

bool CPelionApp::InitInstance() {
    CWinAppEx::InitInstance();
    CPelionDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
