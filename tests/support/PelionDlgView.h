#pragma once
// What tests and benchmarks reach inside the main window: the parts they
// check and the handlers and copies they drive without a click, the clock
// and how far the window has read. Neither the session nor the line: bytes
// a test puts on the line go through its own simulated device. Only tests
// and benchmarks include this; the window's own code never goes through it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "PelionDlg.h"

class CPelionDlg::TestView {
public:
    explicit TestView(CPelionDlg& dlg) : m_dlg(dlg) {}

    CPelionMode& Mode() const { return m_dlg.m_mode; }
    CListCtrl& GuestList() const { return m_dlg.m_listGuest; }
    bool PortOpen() const { return m_dlg.m_link.IsOpen(); }
    std::string RivalsWarning() const { return m_dlg.m_link.RivalsWarning(); }
    CSerialSettingDlg& SerialSetting() const { return m_dlg.m_dlgSerialSetting; }
    // Every byte the window has read off the line: when bytes a test had
    // sent have been taken in.
    std::uint64_t BytesReceived() const { return m_dlg.m_link.BytesReceived(); }
    // A download, an upload or the filling of the screen holds the controls.
    bool TransferRunning() const { return m_dlg.m_link.TransferRunning(); }
    CExchangeWorkers& Workers() const { return m_dlg.m_workers; }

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

    void EnableControls(bool enable) const { m_dlg.EnableControls(enable); }
    void RecordToScreen() const { m_dlg.RecordToScreen(); }
    void ScreenToRecord() const { m_dlg.ScreenToRecord(); }
    void GuestTableToList() const { m_dlg.GuestTableToList(); }
    bool WindowMenuAllows(unsigned command) const { return m_dlg.WindowMenuAllows(command); }
    void SetClock(std::function<CDeviceLink::Clock::time_point()> clock) const {
        m_dlg.SetClock(std::move(clock));
    }

private:
    CPelionDlg& m_dlg;
};
