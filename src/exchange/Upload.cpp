// The upload: the click on the user-interface thread and the worker that
// encodes the screen and sends the frames with their pauses. The worker
// reaches the window only through sent calls and holds no lock while it
// sends one.

#include "Markers.h"
#include "MessageBox.h"
#include "PelionDlg.h"
#include "Serial.h"

namespace {

void SetUploading(CPelionDlg& d, bool uploading) {
    CMutexGuard lock(d.m_mutexState);
    d.m_bUploading = uploading;
}

bool IsUploading(CPelionDlg& d) {
    CMutexGuard lock(d.m_mutexState);
    return d.m_bUploading;
}

}  // namespace

void CPelionDlg::OnUpLoad() {
    if (!m_workers.Start(CExchangeWorkers::EUpload, [this] { UploadThread(this); })) return;
    m_workers.Pause(kStartPause);
}

int CPelionDlg::UploadThread(CPelionDlg* dlg) {
    CPelionDlg& d = *dlg;
    SetUploading(d, true);
    d.SendCall([&d] { d.EnableControls(false); });
    d.m_mode.Reset();
    d.ScreenToRecord();
    // A copy that missed fields because the window is going must never
    // reach the device.
    if (d.m_workers.Stopped() || !d.IsWindow()) return 0;
    d.m_mode.EncodeFrames();
    const std::vector<std::string>& frames = d.m_mode.m_frames;
    const int n = static_cast<int>(frames.size());
    d.m_progress.SetRange32(0, n);
    d.m_progress.SetStep(1);
    d.m_progress.SetPos(0);

    if (!d.m_pSerial->IsOpen()) {
        d.SendCall([] { AfxMessageBox(u"Serial port isn't open."); });
        return 0;
    }

    for (int i = 0; i < n; ++i) {
        // Cleared by the receive path on "ERROR".
        if (!IsUploading(d)) break;
        if (d.m_workers.Stopped()) return 0;
        {
            CMutexGuard lock(d.m_mutexPort);
            d.m_pSerial->Write(marker::kWrite);
        }
        if (!d.m_workers.Pause(kCommandPause)) return 0;
        {
            CMutexGuard lock(d.m_mutexPort);
            const std::string& frame = frames[static_cast<std::size_t>(i)];
            d.m_pSerial->Write(frame.data(), frame.size());
        }
        if (!d.m_workers.Pause(kFramePause)) return 0;
        d.m_progress.SetPos(i + 1);
    }

    d.SendCall([] { AfxMessageBox(u"Complete set"); });
    d.m_progress.SetPos(0);
    // The record and the flag are settled before the controls come back, so
    // a download clicked at once finds them as it expects.
    d.m_mode.Reset();
    SetUploading(d, false);
    d.SendCall([&d] {
        d.EnableControls(true);
        d.m_workers.Release(CExchangeWorkers::EUpload);
    });
    return 0;
}
