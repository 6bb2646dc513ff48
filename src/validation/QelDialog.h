#pragma once
// CQelDialog: the base of the program's own dialogs, with the checks and
// helpers its handlers call on the dialog's controls. No state of its own.
// Thread contract: user-interface thread (inside the dialog's handlers).

#include <QCoreApplication>

#include "Controls.h"
#include "DataConversion.h"
#include "Dialog.h"

class CQelDialog : public CDialog, public CDataConversion {
    Q_DECLARE_TR_FUNCTIONS(CQelDialog)

public:
    CQelDialog(int templateId, CWnd* parent = nullptr);

    // Empties a field holding a non-digit, and complains about too few or
    // too many characters (cutting an overlong text); the focus ends in the
    // field after every complaint. An empty field passes.
    void CheckNumberField(int nID, int nMinDigits, int nMaxDigits);
    // After a click: the check box's label names its new state, ON or OFF.
    void ToggleOnOff(int nID);
    // A check box's ON or OFF in the window's language.
    static CString SwitchText(bool on);
    CString GetFieldText(int nID);
    CComboBox* AddComboString(int nID, CString text);

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }
    void DoDataExchange(CDataExchange* pDX) override;
};
