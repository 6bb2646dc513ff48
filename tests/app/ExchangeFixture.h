#pragma once
// The main window on the offscreen platform with its port open on a
// simulated device, as the user opens it: "Option", pick the port, "Open".
// The device is the test's own simulator (listed as "Test device"), or the
// program's built-in "Simulator". Every message box is answered through the
// platform's hook; the workers' pauses are logged and take no time unless a
// test says otherwise. Waits have deadlines, never fixed sleeps.

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeviceMemory.h"
#include "PelionSimulator.h"
#include "Serial.h"
#include "UiTestSupport.h"

inline constexpr int kWaitMs = 30000;

// Everything the main window shows of the settings.
struct Screen {
    std::string admin, password, relayOnTime;
    bool ssm = false;
    std::string ssmLabel;
    bool relayMsg = false;
    std::string relayMsgLabel;
    std::vector<std::string> times;  // Set h m s, group1 h m s value, group2 h m s value
    std::vector<std::pair<std::string, std::string>> guests;  // (row number, number)
    friend bool operator==(const Screen&, const Screen&) = default;
};
void PrintTo(const Screen& screen, std::ostream* os);

// The pauses the workers asked for, in order, from any thread.
class PauseLog {
public:
    // Returns how long the pause really waits; 0 unless stretched.
    std::chrono::nanoseconds Take(std::chrono::milliseconds nominal);
    std::vector<long> Nominal() const;
    // Forgets the pauses taken so far.
    void Clear();
    // Runs on the pausing thread for the pause with this index (0-based),
    // and its result is the pause's real length.
    void Stretch(std::size_t index, std::function<std::chrono::nanoseconds()> length);

private:
    mutable std::mutex m_mutex;
    std::vector<long> m_nominal;
    std::size_t m_stretchIndex = static_cast<std::size_t>(-1);
    std::function<std::chrono::nanoseconds()> m_stretch;
};

// Set once from one thread, awaited from another with a deadline.
class Signal {
public:
    void Raise();
    bool Wait(std::chrono::milliseconds deadline);

private:
    std::mutex m_mutex;
    std::condition_variable m_raised;
    bool m_up = false;
};

// A line nobody answers on, listed as "Silent line"; the test may speak
// for the device through its master side. Lives as long as the program.
struct SilentLine {
    int master = -1;
    std::string path;
    // Writes bytes as the device would.
    bool Send(const std::string& bytes) const;
};
const SilentLine& Silent();

class ExchangeTest : public ::testing::Test {
protected:
    explicit ExchangeTest(SimulatorOptions device = FastDevice()) : m_device(std::move(device)) {}
    static SimulatorOptions FastDevice();

    void SetUp() override;
    void TearDown() override;
    // A new main window, as at start-up (after CloseWindow: a fresh screen).
    void OpenWindow();

    // Through "Option": picks the port and the rate and clicks "Open".
    void OpenPort(const QString& port, const QString& baud);
    // Through "Option" again: clicks "Close".
    void ClosePort();
    // Through "DownLoad", as the user reads the device before editing: the
    // window holds a read of it, and the boxes, pauses and progress noted so
    // far are forgotten. What the device received so far is m_receivedBefore.
    void ReadDevice();
    // What the device received after ReadDevice.
    std::string ReceivedSinceRead() const;

    void Click(int id);
    bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs);
    // Until "Complete set" has been answered and the controls are back.
    bool WaitForUploadEnd(int ms = kWaitMs);
    Screen ReadScreen();
    void ShowRecord(const CPelionMode& record);
    QProgressBar* Progress();
    std::set<int> EnabledControls() { return ::EnabledControls(*m_dlg); }
    std::set<int> AllControls() { return ::AllControls(*m_dlg); }
    // Closes the window as the user does with Escape, then destroys it.
    void CloseWindow();
    // True when a new opener gets the line: nobody holds it any more.
    static bool LineIsFree(const std::string& path);
    // After the device has gone: one box, beginning so; the port closed; the
    // window as after start-up; and no thread spinning on the dead line.
    void ExpectDisconnected(const std::string& boxStart);

    CPelionSimulator m_device;
    PauseLog m_pauses;
    BoxRecorder m_boxes;
    std::unique_ptr<CPelionDlg> m_dlg;
    CPelionDlg::TestView View() { return CPelionDlg::TestView(*m_dlg); }
    std::vector<int> m_progressValues;
    // The words on the bar as each of those values came.
    std::vector<std::string> m_progressWords;
    std::size_t m_receivedBefore = 0;
};

// A device memory with every field set, zero bytes inside (the unused
// addresses, the high bytes of small numbers, a guest slot cut by a zero),
// written byte by byte at the documented addresses.
CDeviceMemory KnownImage();
// What the window shows after downloading KnownImage().
Screen KnownScreen();
