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
    if (Contains(m_strReceive, marker::kOk)) {
        MessageBox(u"RF_Learned OK!");
    } else if (Contains(m_strReceive, marker::kLearnFailed)) {
        MessageBox(u"RF_Learned fail!");
    }
    GetDlgItem(IDC_LEARN)->SetWindowText(u"Learn");
    for (int id : kLearnButtons) GetDlgItem(id)->EnableWindow(true);
    m_strReceive.clear();
}
