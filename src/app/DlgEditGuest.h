#pragma once
// The guest editor on template 134. The main window holds one, built and
// destroyed with it; nothing opens it, so it has no handlers.

#include <array>

#include "QelDialog.h"

class CDlgEditGuest : public CQelDialog {
public:
    static constexpr int kGuestSlots = 225;

    explicit CDlgEditGuest(CWnd* parent = nullptr) : CQelDialog(IDD_EDIT_GUEST, parent) {}

    std::array<CString, kGuestSlots> m_guests;
};
