#pragma once
// What tests and benchmarks reach inside the main window: what a user sees
// and does there, the handlers they drive without a click, the clock and the
// pauses, and how far the window has read. Neither the session, the line nor
// the screen's own record: a record goes on the screen and comes off it as a
// download and an upload move it, and bytes a test puts on the line go
// through its own simulated device. Only tests and benchmarks include this;
// the window's own code never goes through it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "PelionDlg.h"

class CPelionDlg::TestView {
public:
    explicit TestView(CPelionDlg& dlg) : m_dlg(dlg) {}

    CListCtrl& GuestList() const { return m_dlg.m_listGuest; }
    CSerialSettingDlg& SerialSetting() const { return m_dlg.m_dlgSerialSetting; }
    // What the Serial Setting dialog would show: the port is open.
    bool PortOpen() const { return m_dlg.m_link.IsOpen(); }
    // The sentence a box adds when the device does not answer.
    std::string RivalsWarning() const { return m_dlg.m_link.RivalsWarning(); }
    // Every byte the window has read off the line: when bytes a test had
    // sent have been taken in.
    std::uint64_t BytesReceived() const { return m_dlg.m_link.BytesReceived(); }
    // A download, an upload or the filling of the screen holds the controls.
    bool TransferRunning() const { return m_dlg.m_link.TransferRunning(); }
    // How long the workers' pauses really last; before any worker starts.
    void SetPauseLength(CExchangeWorkers::PauseLength length) const {
        m_dlg.m_workers.SetPauseLength(std::move(length));
    }
    void SetClock(std::function<CDeviceLink::Clock::time_point()> clock) const {
        m_dlg.SetClock(std::move(clock));
    }

    // The screen shows the record, as a download's parse shows it; any
    // thread, as the parse worker.
    void ShowRecord(const CPelionMode& record) const {
        m_dlg.m_mode = record;
        m_dlg.RecordToScreen();
    }
    // The settings the screen holds, as an upload or a saved file takes
    // them; any thread, as the upload worker.
    CPelionMode ScreenRecord() const { return m_dlg.ScreenRecord(); }
    // The controls a port's opening gives the user.
    void EnableControls(bool enable) const { m_dlg.EnableControls(enable); }

    void OnSysCommand(unsigned command, std::intptr_t lParam) const {
        m_dlg.OnSysCommand(command, lParam);
    }
    void OnOption() const { m_dlg.OnOption(); }
    void OnDownLoad() const { m_dlg.OnDownLoad(); }
    void OnUpLoad() const { m_dlg.OnUpLoad(); }
    void OnAbout() const { m_dlg.OnAbout(); }
    void OnLearn() const { m_dlg.OnLearn(); }
    void OnAddGuest() const { m_dlg.OnAddGuest(); }
    void OnDeleteGuests() const { m_dlg.OnDeleteGuests(); }
    void OnImportGuests() const { m_dlg.OnImportGuests(); }
    // Whether the window menu offers the entry now.
    bool WindowMenuAllows(unsigned command) const { return m_dlg.WindowMenuAllows(command); }

private:
    CPelionDlg& m_dlg;
};
