#pragma once
// "Restore From Backup" (template 136): the backups kept of the device on the
// open port, newest first, one a row; OK chooses the current row.
// Thread contract: user-interface thread.

#include <vector>

#include "Backups.h"
#include "QelDialog.h"

class CRestoreBackupDlg : public CQelDialog {
    Q_DECLARE_TR_FUNCTIONS(CRestoreBackupDlg)

public:
    explicit CRestoreBackupDlg(std::vector<backups::Set> sets, CWnd* parent = nullptr);

    // The row chosen with OK; -1 until then.
    int m_nChosen = -1;
    CListCtrl m_listBackups;

    static const MessageMap s_messageMap;
    const MessageMap* GetMessageMap() const override { return &s_messageMap; }
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<backups::Set> m_sets;
};

// "2026-12-16 06:15:30" of a backup's stamp "2026-12-16_06-15-30.123".
CString BackupWhen(const backups::Set& set);
// What the backup holds, in the buttons' words: "DownLoad" for what was read
// from the device, "UpLoad" for what was sent to it.
CString BackupKind(const backups::Set& set);
