#pragma once
// The application object: one per process, constructed before Run. Run
// creates the Qt application and calls InitInstance, which runs the main
// dialog; the process ends when it returns.
// Thread contract: user-interface thread.

class CWnd;

class CWinAppEx {
public:
    CWinAppEx();
    virtual ~CWinAppEx();
    CWinAppEx(const CWinAppEx&) = delete;
    CWinAppEx& operator=(const CWinAppEx&) = delete;

    virtual bool InitInstance();
    int Run(int argc, char** argv);

    CWnd* m_pMainWnd = nullptr;
};

CWinAppEx* AfxGetApp();
CWnd* AfxGetMainWnd();
