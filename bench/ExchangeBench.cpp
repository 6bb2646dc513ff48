// How close the exchanges come to the time the line and the pauses take at
// the least. The real main window runs offscreen against the simulator on a
// pseudo-terminal, which sends at the chosen rate; message boxes are
// answered at once, everything else (the creator's 100 ms, the upload's
// 50 ms and 1000 ms pauses) is the program's own.
//
//   download: (click to filled screen) / (line time of the 1826 bytes)
//   upload:   (click to "Complete set") / (n x 1.05 s + line time of the bytes)
//
// A pseudo-terminal takes the program's own writes at once, so the upload's
// bytes cost less than on a real line.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "MessageBox.h"
#include "PelionDlg.h"
#include "PelionDlgView.h"
#include "PelionSimulator.h"
#include "Protocol.h"
#include "Resource.h"
#include "WinApp.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDeadlineMs = 600000;
constexpr double kBitsPerByte = 10.0;
constexpr std::size_t kReplyBytes = 7 + 1816 + 3;  // "#GPRS2#", the dump, "END"

double LineSeconds(std::size_t bytes, int baudRate) {
    return static_cast<double>(bytes) * kBitsPerByte / baudRate;
}

// The main window with its port open on the simulator, as the serial
// setting dialog opens it.
class Session {
public:
    explicit Session(int baudRate) : m_device(Options(baudRate)) {
        SetMessageBoxHook([this](const MessageBoxRequest& request) {
            m_lastBox = request.text.ToUtf8();
            return IDOK;
        });
        m_ok = m_device.Start() == 0;
        m_dlg = std::make_unique<CPelionDlg>(
            nullptr, std::vector<std::pair<CString, CString>>{
                         {CString::FromUtf8(m_device.PortPath()), u"Bench device"}});
        AfxGetApp()->m_pMainWnd = m_dlg.get();
        m_ok = m_ok && m_dlg->Create() && OpenPort(baudRate);
    }
    ~Session() {
        m_dlg->DestroyWindow();
        AfxGetApp()->m_pMainWnd = nullptr;
        SetMessageBoxHook({});
    }

    bool Ok() const { return m_ok; }
    CPelionDlg& Dlg() { return *m_dlg; }
    CPelionSimulator& Device() { return m_device; }

    // Seconds from the click until the exchange has given the controls back
    // (and, for the upload, "Complete set" was shown).
    double Run(int button, const char* lastBox) {
        m_lastBox.clear();
        QWidget* control = m_dlg->GetDlgItem(button)->GetWidget();
        // A plain event loop, as the program runs one: a test's waiting
        // loop would sleep between events and slow the workers' calls.
        QEventLoop loop;
        QTimer poll;
        bool done = false;
        Clock::time_point stop;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (m_lastBox == lastBox && control->isEnabled()) {
                stop = Clock::now();
                done = true;
                loop.quit();
            }
        });
        QTimer::singleShot(kDeadlineMs, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        QTest::mouseClick(control, Qt::LeftButton);
        poll.start(1);
        loop.exec();
        return done ? std::chrono::duration<double>(stop - start).count() : -1.0;
    }

private:
    // Through "Option", as the user opens it.
    bool OpenPort(int baudRate) {
        CSerialSettingDlg& settings = CPelionDlg::TestView(*m_dlg).SerialSetting();
        const auto choose = [&settings](int id, const QString& text) {
            auto* combo = qobject_cast<QComboBox*>(settings.GetDlgItem(id)->GetWidget());
            combo->setCurrentIndex(combo->findText(text));
        };
        QTimer::singleShot(0, [&] {
            choose(IDC_PORT, QStringLiteral("Bench device"));
            choose(IDC_BAUD_RATE, QString::number(baudRate));
            QTest::mouseClick(settings.GetDlgItem(IDC_OPEN_CLOSE)->GetWidget(), Qt::LeftButton);
            if (QWidget* still = QApplication::activeModalWidget()) still->close();
        });
        CPelionDlg::TestView(*m_dlg).OnOption();
        return m_lastBox == "Open success!";
    }

    static SimulatorOptions Options(int baudRate) {
        SimulatorOptions options;
        options.baudRate = baudRate;
        return options;
    }

    CPelionSimulator m_device;
    std::unique_ptr<CPelionDlg> m_dlg;
    std::string m_lastBox;
    bool m_ok = false;
};

void BM_Download(benchmark::State& state) {
    const int baudRate = static_cast<int>(state.range(0));
    Session session(baudRate);
    if (!session.Ok()) {
        state.SkipWithError("no simulated line");
        return;
    }
    const double line = LineSeconds(kReplyBytes, baudRate);
    double total = 0;
    for (auto _ : state) {
        const double seconds = session.Run(IDC_DOWNLOAD, "Complete receiver");
        if (seconds < 0) {
            state.SkipWithError("the download did not finish");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["line_s"] = line;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / line;
}

void BM_Upload(benchmark::State& state) {
    const int baudRate = static_cast<int>(state.range(0));
    Session session(baudRate);
    if (!session.Ok()) {
        state.SkipWithError("no simulated line");
        return;
    }
    double total = 0;
    double minimum = 0;
    for (auto _ : state) {
        const double seconds = session.Run(IDC_UPLOAD, "Complete set");
        if (seconds < 0) {
            state.SkipWithError("the upload did not finish");
            return;
        }
        // What went on the line: "#GPRS1#" and the frame, n times.
        std::size_t bytes = 0;
        const std::vector<std::string> frames = session.Device().Frames();
        for (const std::string& frame : frames) bytes += protocol::kWrite.size() + frame.size();
        minimum = static_cast<double>(frames.size()) * 1.05 + LineSeconds(bytes, baudRate);
        state.counters["frames"] = static_cast<double>(frames.size());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["minimum_s"] = minimum;
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / minimum;
}

BENCHMARK(BM_Download)
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Upload)->Arg(9600)->Arg(115200)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    // The window keeps a backup of every exchange; not in the user's folder.
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CWinAppEx shell;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
