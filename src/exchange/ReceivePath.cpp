// The receive path, the download and the parse worker. Everything here runs
// on the user-interface thread except ParseThread, which reaches the window
// only through sent and posted calls.

#include <algorithm>
#include <climits>

#include "Markers.h"
#include "MemoryMap.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "Serial.h"

namespace {

constexpr std::size_t kMarkerLength = sizeof marker::kDownload - 1;

// The settings bytes in front of the "END" that closed the dump; the dump
// begins with the marker.
std::size_t SettingsBytesArrived(const std::string& dump) {
    const std::size_t end = dump.find(marker::kEnd, kMarkerLength);
    const std::size_t stop = end == std::string::npos ? dump.size() : end;
    return std::min(stop - std::min(stop, kMarkerLength), DumpLayout::kSize);
}

CString IncompleteReplyText(std::size_t arrived) {
    const std::string text = "The device's reply was incomplete: " + std::to_string(arrived) +
                             " of the " + std::to_string(DumpLayout::kSize) +
                             " bytes of its settings arrived. Fields the reply did not reach"
                             " are shown empty, OFF or 0.";
    return CString::FromUtf8(text);
}

}  // namespace

void CPelionDlg::StopWorkers() {
    m_workers.Stop();
    GetGate()->Close();
    // A write cut short by the close lets the upload worker see the flag.
    if (m_pSerial && m_pSerial->IsOpen()) m_pSerial->Close();
    m_workers.StopAndJoin();
}

std::intptr_t CPelionDlg::OnSerialEvent(std::uintptr_t wParam, std::intptr_t) {
    if ((wParam & CSerial::EEventRecv) == 0) return 0;
    char buffer[256];
    std::size_t count = 0;
    {
        CMutexGuard lock(m_mutexPort);
        m_pSerial->Read(buffer, sizeof buffer, &count);
    }
    if (count == 0) return 0;
    m_strReceive.append(buffer, count);
    // The read above still acknowledges the kit; the rest waits for the
    // parse worker to let go of m_dump.
    if (m_bParsing) return 0;
    ProcessReceived();
    return 0;
}

void CPelionDlg::ProcessReceived() {
    // RF-learning answer.
    if (Contains(m_strReceive, marker::kLearn) && Contains(m_strReceive, marker::kEnd)) {
        CompleteLearning();
    }

    // Dump start: the buffer then begins with the marker. A dump the device
    // sends unasked must not land behind the last one's bytes, nor start a
    // parse of the record while the upload worker is encoding it.
    if (!m_mode.m_receiving && !m_workers.IsRunning(CExchangeWorkers::EUpload)) {
        const std::size_t at = m_strReceive.find(marker::kDownload);
        if (at != std::string::npos) {
            m_strReceive.erase(0, at);
            m_mode.m_dump.clear();
            m_mode.m_receiving = true;
            EnableControls(false);
        }
    }

    // Dump collection.
    if (m_mode.m_receiving) {
        m_mode.m_dump += m_strReceive;
        m_strReceive.clear();
        m_progress.SetPos(static_cast<int>(std::min<std::size_t>(m_mode.m_dump.size(), INT_MAX)));
        if (Contains(m_mode.m_dump, marker::kEnd)) {
            m_mode.m_receiving = false;
            // Held from here: bytes that arrive while the box is up must not
            // reach the dump the worker is about to read.
            m_bParsing = true;
            AfxMessageBox(u"Complete receiver");
            StartParseWorker();
        }
    }

    // Upload replies.
    bool uploading = false;
    {
        CMutexGuard lock(m_mutexState);
        uploading = m_bUploading;
    }
    if (uploading && !m_mode.m_receiving) {
        if (Contains(m_strReceive, marker::kError)) {
            {
                CMutexGuard lock(m_mutexState);
                m_bUploading = false;
            }
            AfxMessageBox(u"DownLoad Error.");
        }
        m_strReceive.clear();
    }
}

void CPelionDlg::StartParseWorker() {
    if (!m_workers.Start(CExchangeWorkers::EParse, [this] { ParseThread(this); })) {
        // The dump stays unparsed; the screen keeps what it showed.
        m_bParsing = false;
        EnableControls(true);
        return;
    }
    m_workers.Pause(kStartPause);
}

int CPelionDlg::ParseThread(CPelionDlg* dlg) {
    CPelionDlg& d = *dlg;
    const std::size_t arrived = SettingsBytesArrived(d.m_mode.m_dump);
    d.m_mode.DecodeDump();
    if (d.m_workers.Stopped()) return 0;
    d.RecordToScreen();
    if (arrived < DumpLayout::kSize) {
        // The box lives on the user-interface thread; a closing window skips it.
        d.SendCall([arrived] { AfxMessageBox(IncompleteReplyText(arrived)); });
    }
    d.m_progress.SetPos(0);
    // One call, so that no click can come between the controls.
    d.SendCall([&d] { d.EnableControls(true); });
    d.GetGate()->Post([&d] { d.FinishParse(); });
    return 0;
}

void CPelionDlg::FinishParse() {
    // The worker posted this as its last act.
    m_workers.Join(CExchangeWorkers::EParse);
    m_bParsing = false;
    if (!m_strReceive.empty()) ProcessReceived();
}

void CPelionDlg::OnDownLoad() {
    m_strReceive.clear();
    m_mode.m_frames.clear();
    m_mode.m_dump.clear();
    // No upload runs while DownLoad is enabled.
    m_bUploading = false;
    EnableControls(false);
    if (!m_pSerial->IsOpen()) {
        AfxMessageBox(u"Serial port isn't open.");
        return;
    }
    m_pSerial->Write(marker::kDownload);
    m_progress.SetRange32(0, m_nDumpLength);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
}
