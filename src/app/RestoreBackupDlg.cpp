/*
 * Fills a list from the sets given to the constructor and turns the row current at OK into
 * m_nChosen. A row's number is also its index in m_sets, so the caller can index its own vector
 * with the result. BackupWhen and BackupKind word the cells here and the backup's name in the
 * caller's messages.
 */
#include "RestoreBackupDlg.h"

#include <utility>

#include "Resource.h"
#include "Translate.h"

namespace {

// The list's columns, in pixels.
constexpr int kWhenColumnWidth = 160;
constexpr int kKindColumnWidth = 90;

}  // namespace

CString BackupWhen(const backups::Set& set) {
    // Without a dot, find gives npos and the whole stamp is kept.
    std::string when = set.stamp.substr(0, set.stamp.find('.'));
    // A stamp of another shape is shown unchanged.
    if (when.size() == 19 && when[10] == '_') {
        when[10] = ' ';
        when[13] = ':';
        when[16] = ':';
    }
    return CString::FromUtf8(when);
}

CString BackupKind(const backups::Set& set) {
    // The main window's buttons' own words.
    if (set.kind == "download") return FromQString(TranslateText("MainDialog", u"DownLoad"));
    if (set.kind == "upload") return FromQString(TranslateText("MainDialog", u"UpLoad"));
    return CString::FromUtf8(set.kind);
}

const MessageMap CRestoreBackupDlg::s_messageMap{&CQelDialog::s_messageMap, {}};

CRestoreBackupDlg::CRestoreBackupDlg(std::vector<backups::Set> sets, CWnd* parent)
    : CQelDialog(IDD_RESTORE_BACKUP, parent), m_sets(std::move(sets)) {}

void CRestoreBackupDlg::DoDataExchange(CDataExchange* pDX) {
    CQelDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BACKUP_LIST, m_listBackups);
}

bool CRestoreBackupDlg::OnInitDialog() {
    CQelDialog::OnInitDialog();
    m_listBackups.SetExtendedStyle(m_listBackups.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                   LVS_EX_FULLROWSELECT);
    m_listBackups.InsertColumn(0, FromQString(tr("When")), LVCFMT_LEFT, kWhenColumnWidth);
    m_listBackups.InsertColumn(1, FromQString(tr("Kind")), LVCFMT_LEFT, kKindColumnWidth);
    m_listBackups.InsertColumn(2, FromQString(tr("Port")), LVCFMT_LEFT, kKindColumnWidth);
    m_listBackups.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    // Rows must stay in m_sets order, since OnOK takes the row as the index.
    for (const backups::Set& set : m_sets) {
        const int row = m_listBackups.InsertItem(m_listBackups.GetItemCount(), BackupWhen(set));
        m_listBackups.SetItemText(row, 1, BackupKind(set));
        m_listBackups.SetItemText(row, 2, CString::FromUtf8(set.port));
    }
    // OnOK reads this mark, so OK without a click takes the first row.
    m_listBackups.SetSelectionMark(0);
    m_listBackups.SetFocus();
    // False keeps the focus just set on the list.
    return false;
}

void CRestoreBackupDlg::OnOK() {
    const int row = m_listBackups.GetSelectionMark();
    // Without a valid row the dialog stays open and m_nChosen is untouched.
    if (row < 0 || row >= static_cast<int>(m_sets.size())) return;
    m_nChosen = row;
    EndDialog(IDOK);
}
