/*
 * Installs the start language before the main dialog is built, then runs that dialog until it
 * closes.
 */
#include "PelionApp.h"

#include "Language.h"
#include "PelionDlg.h"
#include "Settings.h"

bool CPelionApp::InitInstance() {
    CWinAppEx::InitInstance();
    InstallLanguage(StartLanguage(SettingsFilePath()));
    CPelionDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
