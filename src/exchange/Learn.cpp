// RF learning: the click sends "#LEARN#" and marks the button busy; the
// receive path completes it when the answer is in. User-interface thread.

#include "Markers.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "Serial.h"

namespace {
constexpr int kLearnButtons[] = {IDC_LEARN, IDC_DOWNLOAD, IDC_UPLOAD, IDC_OPTION};
}

void CPelionDlg::OnLearn() {
    if (!m_pSerial->IsOpen()) {
        AfxMessageBox(u"Serial port isn't open.");
        return;
    }
    m_pSerial->Write(marker::kLearn);
    GetDlgItem(IDC_LEARN)->SetWindowText(u"Learning....");
    for (int id : kLearnButtons) GetDlgItem(id)->EnableWindow(false);
}

void CPelionDlg::CompleteLearning() {
    // The answer is taken out of the buffer before its box is shown: bytes
    // that arrive while the box is up are handled by the box's own loop, and
    // would otherwise find the same answer again and show it a second time.
    const bool learned = Contains(m_strReceive, marker::kOk);
    const bool failed = !learned && Contains(m_strReceive, marker::kLearnFailed);
    m_strReceive.clear();
    if (learned) {
        MessageBox(u"RF_Learned OK!");
    } else if (failed) {
        MessageBox(u"RF_Learned fail!");
    }
    GetDlgItem(IDC_LEARN)->SetWindowText(u"Learn");
    for (int id : kLearnButtons) GetDlgItem(id)->EnableWindow(true);
}
