// The guest number list of the main window: the list view 1075, the entry
// 1083 and its buttons, and the copies between the list and the record's
// guest table. The copies may run on a worker (through sent calls). Beside
// the number, a third column shows the guest's name, edited in place; names
// stay on this computer.

#include <algorithm>
#include <iterator>
#include <utility>

#include "FieldRules.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "Profile.h"
#include "ShownText.h"

namespace {

// The list's columns and its rows, in pixels. The number column is as wide
// as the longest number the device takes (the administrator's) needs, and
// the names take the rest.
constexpr int kSelectColumnWidth = 100;
// Sixteen digits, used only to measure the column; the check below stops the build if the
// administrator's limit and this sample part.
constexpr char16_t kWidestNumber[] = u"0000000000000000";
static_assert(std::size(kWidestNumber) - 1 == field_rules::kAdmin.max);
// Room beside a cell's text for its margins and the grid line.
constexpr int kCellPadding = 16;
constexpr int kGuestRowHeight = 15;
constexpr int kNumberColumn = 1;
constexpr int kNameColumn = 2;

}  // namespace

// Sets up the three columns once, before GuestTableToList first fills them. Each style change adds
// to the styles read back from the list, so the earlier ones stay.
void CPelionDlg::InitGuestList() {
    m_listGuest.SetExtendedStyle(m_listGuest.GetExtendedStyle() | LVS_EX_GRIDLINES |
                                 LVS_EX_FULLROWSELECT);
    m_listGuest.InsertColumn(0, FromQString(tr("Select")), LVCFMT_LEFT, kSelectColumnWidth);
    const CString numberHeading = FromQString(tr("Phone Number"));
    const int numberWidth = std::max(m_listGuest.GetStringWidth(kWidestNumber),
                                     m_listGuest.GetStringWidth(numberHeading)) +
                            kCellPadding;
    m_listGuest.InsertColumn(1, numberHeading, LVCFMT_LEFT, numberWidth);
    m_listGuest.SetExtendedStyle(m_listGuest.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    // No picture is shown from this one-pixel-wide image list: a list view makes its rows at least
    // as high as its small images, so it sets the row height.
    m_guestRowImages.Create(1, kGuestRowHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_listGuest.SetImageList(&m_guestRowImages, LVSIL_SMALL);
    m_listGuest.InsertColumn(kNameColumn, FromQString(tr("Name")), LVCFMT_LEFT, kCellPadding);
    // On the last column this width takes up the room the others leave, so it must follow the
    // other columns' insertion.
    m_listGuest.SetColumnWidth(kNameColumn, LVSCW_AUTOSIZE_USEHEADER);
    m_listGuest.SetEditableColumn(kNameColumn);
}

// Empty slots get no row, but the label keeps the slot's number: with slots 0 and 2 filled, rows 0
// and 1 read "1" and "3". A phone book failure is only noted here, not told, since this may run on
// a worker.
void CPelionDlg::GuestTableToList() {
    m_listGuest.DeleteAllItems();
    const phone_book::Names book = PhoneBookNames();
    for (int slot = 0; slot < kMaxGuests; ++slot) {
        const CString& guest = m_mode.m_guests[static_cast<std::size_t>(slot)];
        if (guest.IsEmpty()) continue;
        const int row =
            m_listGuest.InsertItem(m_listGuest.GetItemCount(), CString::Format(u"%d", slot + 1));
        m_listGuest.SetItemText(row, 1, guest);
        m_listGuest.SetItemText(row, kNameColumn, GuestNameFor(guest, book));
    }
}

// Goes by row position and ignores the label, so gaps close: rows labelled "1" and "3" land in
// slots 0 and 1. All slots are emptied first, or numbers deleted from the list would linger in the
// table.
void CPelionDlg::GuestListToTable() {
    for (CString& slot : m_mode.m_guests) slot.Empty();
    const int rows = m_listGuest.GetItemCount();
    for (int row = 0; row < rows && row < kMaxGuests; ++row) {
        CString number = m_listGuest.GetItemText(row, 1);
        if (!number.IsEmpty()) m_mode.m_guests[static_cast<std::size_t>(row)] = std::move(number);
    }
}

// Compares the text exactly, without trimming. Rows without a number are skipped, so an empty text
// is never found.
bool CPelionDlg::FindGuestInList(const CString& text) {
    for (int row = m_listGuest.GetItemCount() - 1; row >= 0; --row) {
        const CString number = m_listGuest.GetItemText(row, 1);
        if (number.IsEmpty()) continue;
        if (number == text) return true;
    }
    return false;
}

// True means the number was already listed and the entry has been cleared for another; the caller
// must then add nothing.
bool CPelionDlg::RejectListedGuest() {
    CWnd* entry = GetDlgItem(IDC_GUEST_NUMBER);
    if (!FindGuestInList(entry->GetWindowText())) return false;
    entry->SetWindowText(CString());
    entry->SetFocus();
    return true;
}

// Adds nothing when the entry is empty or the list is full. A number found in the list once
// trimmed gets no second row, though the table is still rebuilt from the list.
void CPelionDlg::AppendGuest() {
    CString number = GetFieldText(IDC_GUEST_NUMBER);
    number.Trim();
    if (number.IsEmpty()) return;
    const int rows = m_listGuest.GetItemCount();
    if (rows == kMaxGuests) return;
    if (!FindGuestInList(number)) {
        // The new row goes last: with three rows it gets index 3 and the label "4", and
        // GuestListToTable then puts it in slot 3.
        const int row = m_listGuest.InsertItem(rows, CString::Format(u"%d", rows + 1));
        m_listGuest.SetItemText(row, 1, number);
        m_listGuest.SetItemText(row, kNameColumn, GuestNameFor(number, PhoneBookNames()));
        TellPhoneBookProblem();
    }
    GuestListToTable();
}

// The duplicate test comes first, so a listed number is cleared before the digit check sees it.
// AppendGuest reads the entry afresh, and so takes what that check left there.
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
    // From the last row up, because deleting a row moves those after it: after row 1 goes, the old
    // row 2 is row 1 and a rising loop would skip it.
    for (int row = m_listGuest.GetItemCount() - 1; row >= 0; --row) {
        if (m_listGuest.GetCheck(row)) m_listGuest.DeleteItem(row);
    }
    // The trip through the table renumbers what is left: rows "1" and "3" come back as "1" and
    // "2", with their names looked up again.
    GuestListToTable();
    m_listGuest.DeleteAllItems();
    GuestTableToList();
}

void CPelionDlg::OnGuestListOk() { OnOK(); }

// Reads the new name from the cell itself, so the edit must already be there. Edits of another
// column or of a row past the end are ignored.
std::intptr_t CPelionDlg::OnEndEditGuestName(std::uintptr_t row, std::intptr_t column) {
    const int at = static_cast<int>(row);
    if (column != kNameColumn || at >= m_listGuest.GetItemCount()) return 0;
    const CString number = m_listGuest.GetItemText(at, kNumberColumn);
    const std::string name = phone_book::Tidy(m_listGuest.GetItemText(at, kNameColumn).ToUtf8());
    if (const std::string problem = phone_book::NameProblem(name); !problem.empty()) {
        // The refused text is replaced by the last known name before the message appears.
        m_listGuest.SetItemText(at, kNameColumn, GuestNameFor(number, PhoneBookNames()));
        AfxMessageBox(FromQString(tr("The name was not kept: %1.").arg(ShownText(problem))));
        return 0;
    }
    // The tidied form goes back into the cell, so the list shows just what is stored.
    m_listGuest.SetItemText(at, kNameColumn, CString::FromUtf8(name));
    GiveGuestNames({{number.ToUtf8(), name}});
    return 0;
}

// A name given in this window wins over the book's, even an empty one, so a cleared name does not
// come back from the book.
CString CPelionDlg::GuestNameFor(const CString& number, const phone_book::Names& book) const {
    const std::string key = number.ToUtf8();
    const auto given = m_guestNames.find(key);
    return CString::FromUtf8(given != m_guestNames.end() ? given->second
                                                         : phone_book::NameOf(book, key));
}

// A failed read gives an empty book and leaves its reason in m_phoneBookProblem until
// TellPhoneBookProblem is called.
phone_book::Names CPelionDlg::PhoneBookNames() {
    try {
        return phone_book::Read(phone_book::Path());
    } catch (const profile::Error& error) {
        m_phoneBookProblem = error.what();
        return {};
    }
}

void CPelionDlg::GiveGuestNames(const phone_book::Names& names) {
    // Kept in memory before the file is tried, so the names still show in this window when the
    // book cannot be written.
    for (const auto& [number, name] : names) m_guestNames[number] = name;
    try {
        phone_book::Learn(phone_book::Path(), names);
    } catch (const profile::Error& error) {
        m_phoneBookProblem = error.what();
    }
    TellPhoneBookProblem();
}

phone_book::Names CPelionDlg::ListedGuestNames() const {
    phone_book::Names names;
    for (int row = 0; row < m_listGuest.GetItemCount(); ++row) {
        const std::string name = m_listGuest.GetItemText(row, kNameColumn).ToUtf8();
        // A row without a name gets no entry; if a number is listed twice, the later named row
        // counts.
        if (!name.empty()) names[m_listGuest.GetItemText(row, kNumberColumn).ToUtf8()] = name;
    }
    return names;
}

phone_book::Names CPelionDlg::KnownGuestNames() {
    phone_book::Names names = phone_book::Overlaid(PhoneBookNames(), ListedGuestNames());
    TellPhoneBookProblem();
    return names;
}

// Takes the noted problem and shows it, unless it is the same text as the last one told; otherwise
// a book that stays unreadable would raise a box at each lookup.
void CPelionDlg::TellPhoneBookProblem() {
    const std::string problem = std::exchange(m_phoneBookProblem, std::string());
    if (problem.empty() || problem == m_phoneBookTold) return;
    m_phoneBookTold = problem;
    AfxMessageBox(FromQString(tr("Guest names: %1. The list shows the names it can without it.")
                                  .arg(ShownText(problem))));
}
