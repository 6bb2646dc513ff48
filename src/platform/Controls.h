#pragma once
// The control kinds of the dialog layer. Each is a CWnd bound to the Qt
// widget that a dialog built from its template; the same thread contract as
// CWnd applies (any thread may call, off the user-interface thread as a sent
// call).

#include "Wnd.h"

class CStatic : public CWnd {};

class CButton : public CWnd {
public:
    int GetCheck() const;  // BST_CHECKED or BST_UNCHECKED
    void SetCheck(int check);
};

class CEdit : public CWnd {
public:
    // Most characters the user can type or paste; text set by the program
    // is not cut. 0 restores the default limit.
    void LimitText(int chars);
    int GetLimitText() const;
};

class CComboBox : public CWnd {
public:
    int AddString(const CString& text);  // appended at the end; its index
    int GetCount() const;
    int GetCurSel() const;  // -1 without a selection
    int SetCurSel(int index);
    CString GetLBText(int index) const;
    // What the entry is, shown after its text in the dropped list only (and
    // said by a screen reader); the box itself shows the text alone.
    void SetItemDescription(int index, const CString& description);
    CString GetItemDescription(int index) const;
    void ResetContent();
    // What the box shows: the chosen entry's text, or what was typed into an
    // editable one.
    CString GetEditText() const;
    void SetEditText(const CString& text);
};

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetStep(int step);  // the previous step
    int SetPos(int pos);    // the previous position
    int GetPos() const;
    int StepIt();  // the previous position; wraps to the lower end past the upper
    // Words shown on the bar; empty shows none.
    void SetText(const CString& text);
    CString GetText() const;
};

inline constexpr unsigned ILC_MASK = 0x0001;
inline constexpr unsigned ILC_COLOR32 = 0x0020;
inline constexpr int LVSIL_SMALL = 1;

// Holds no images; its height is what the list views use as their row height.
class CImageList {
public:
    bool Create(int cx, int cy, unsigned flags, int initial, int grow);
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

private:
    int m_cx = 0;
    int m_cy = 0;
};

inline constexpr unsigned LVS_EX_GRIDLINES = 0x0001;
inline constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr int LVCFMT_LEFT = 0;
// SetColumnWidth of the last column: it fills the list's width left of it,
// and goes on filling it as the list grows or the other columns are dragged.
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// A list view in report mode: rows of columns, with optional check boxes in
// the first column.
class CListCtrl : public CWnd {
public:
    unsigned GetExtendedStyle() const;
    unsigned SetExtendedStyle(unsigned style);  // the previous style
    int InsertColumn(int column, const CString& heading, int format, int width);
    int GetColumnWidth(int column) const;
    // The user may drag every column's border; this sets its width.
    bool SetColumnWidth(int column, int width);
    // The width of the text in the list's font, in pixels, without margins.
    int GetStringWidth(const CString& text) const;
    CString GetColumnHeading(int column) const;
    int InsertItem(int index, const CString& text);  // the row's index, -1 on failure
    bool SetItemText(int row, int column, const CString& text);
    CString GetItemText(int row, int column) const;
    int GetItemCount() const;
    bool DeleteItem(int row);
    bool DeleteAllItems();
    // The row the user last chose (the current row); -1 for none.
    int GetSelectionMark() const;
    int SetSelectionMark(int row);  // the previous one
    bool GetCheck(int row) const;
    bool SetCheck(int row, bool check = true);
    // The list only uses the image list's height, as its row height.
    void SetImageList(CImageList* images, int kind);
    int GetRowHeight() const;
    // The cells of this column are edited in place, as a list view's labels
    // with LVS_EDITLABELS: a double click, F2 or Enter opens the current
    // row's; each edit committed is the dialog's Notify::EndEdit.
    void SetEditableColumn(int column);
};
