#pragma once
// The application object: runs the main dialog modally; the process ends
// when it closes.

#include "WinApp.h"

class CPelionApp : public CWinAppEx {
public:
    bool InitInstance() override;
};
