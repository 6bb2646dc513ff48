// The guest number list of the main window: the list view 1075, the entry
// 1083 and its buttons, and the copies between the list and the record's
// guest table. The copies may run on a worker (through sent calls).

#include "FieldRules.h"
#include "PelionDlg.h"

namespace {

// The list's two columns and its rows, in pixels.
constexpr int kSelectColumnWidth = 100;
constexpr int kNumberColumnWidth = 350;
constexpr int kGuestRowHeight = 15;

}  // namespace

void CPelionDlg::InitGuestList() {
    m_listGuest.SetExtendedStyle(m_listGuest.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                 LVS_EX_FULLROWSELECT);
    m_listGuest.InsertColumn(0, u"Select", LVCFMT_LEFT, kSelectColumnWidth);
    m_listGuest.InsertColumn(1, u"Phone Number", LVCFMT_LEFT, kNumberColumnWidth);
    m_listGuest.SetExtendedStyle(m_listGuest.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    m_guestRowImages.Create(1, kGuestRowHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_listGuest.SetImageList(&m_guestRowImages, LVSIL_SMALL);
}

void CPelionDlg::GuestTableToList() {
    m_listGuest.DeleteAllItems();
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        const CString& guest = m_mode.m_guests[static_cast<std::size_t>(slot)];
        if (guest.IsEmpty()) continue;
        const int row =
            m_listGuest.InsertItem(m_listGuest.GetItemCount(), CString::Format(u"%d", slot + 1));
        m_listGuest.SetItemText(row, 1, guest);
    }
}

void CPelionDlg::GuestListToTable() {
    for (CString& slot : m_mode.m_guests) slot.Empty();
    const int rows = m_listGuest.GetItemCount();
    for (int row = 0; row < rows && row < kMaxGuests; ++row) {
        CString number = m_listGuest.GetItemText(row, 1);
        if (!number.IsEmpty()) m_mode.m_guests[static_cast<std::size_t>(row)] = std::move(number);
    }
}

bool CPelionDlg::FindGuestInList(const CString& text) {
    for (int row = m_listGuest.GetItemCount() - 1; row >= 0; --row) {
        const CString number = m_listGuest.GetItemText(row, 1);
        if (number.IsEmpty()) continue;
        if (number == text) return true;
    }
    return false;
}

bool CPelionDlg::RejectListedGuest() {
    CWnd* entry = GetDlgItem(IDC_GUEST_NUMBER);
    if (!FindGuestInList(entry->GetWindowText())) return false;
    entry->SetWindowText(CString());
    entry->SetFocus();
    return true;
}

void CPelionDlg::AppendGuest() {
    CString number = GetFieldText(IDC_GUEST_NUMBER);
    number.Trim();
    if (number.IsEmpty()) return;
    const int rows = m_listGuest.GetItemCount();
    if (rows == kMaxGuests) return;
    if (!FindGuestInList(number)) {
        const int row = m_listGuest.InsertItem(rows, CString::Format(u"%d", rows + 1));
        m_listGuest.SetItemText(row, 1, number);
    }
    GuestListToTable();
}

void CPelionDlg::OnAddGuest() {
    if (RejectListedGuest()) return;
    CheckNumberField(IDC_GUEST_NUMBER, field_rules::kGuest.min, field_rules::kGuest.max);
    AppendGuest();
}

void CPelionDlg::OnSelectAllGuests() {
    const int rows = m_listGuest.GetItemCount();
    for (int row = 0; row < rows; ++row) m_listGuest.SetCheck(row, true);
}

void CPelionDlg::OnSelectNoGuests() {
    const int rows = m_listGuest.GetItemCount();
    for (int row = 0; row < rows; ++row) m_listGuest.SetCheck(row, false);
}

void CPelionDlg::OnDeleteGuests() {
    for (int row = m_listGuest.GetItemCount() - 1; row >= 0; --row) {
        if (m_listGuest.GetCheck(row)) m_listGuest.DeleteItem(row);
    }
    GuestListToTable();
    m_listGuest.DeleteAllItems();
    GuestTableToList();
}

void CPelionDlg::OnGuestListOk() { OnOK(); }
