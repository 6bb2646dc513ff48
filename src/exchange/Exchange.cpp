// The exchanges with the device: download, upload, RF learning and the
// receive path. Until they are built, received bytes are read and dropped so
// the port's notifications keep coming.

#include "PelionDlg.h"
#include "Serial.h"

void CPelionDlg::OnDownLoad() {}

void CPelionDlg::OnUpLoad() {}

void CPelionDlg::OnLearn() {}

std::intptr_t CPelionDlg::OnSerialEvent(std::uintptr_t wParam, std::intptr_t) {
    if ((wParam & CSerial::EEventRecv) == 0) return 0;
    char buffer[256];
    std::size_t count = 0;
    {
        CMutexGuard lock(m_mutexPort);
        m_pSerial->Read(buffer, sizeof buffer, &count);
    }
    return 0;
}
