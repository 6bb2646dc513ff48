/*
 * Drives the program's main window against a simulated device and a silent pseudo-terminal, so
 * that a test can click, wait and compare whole screens. SetUp starts the device and builds the
 * window on its port; OpenPort then goes through the settings dialog, and ReadDevice runs one
 * download and sets the baselines for what follows. Boxes, pauses and progress values collect in
 * logs while the window works, and the helpers that compare boxes expect exact contents, so
 * leftovers from an earlier step make them fail. KnownImage and KnownScreen hold the same record
 * as memory and as display, and must change together.
 */
#include "ExchangeFixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <ostream>

namespace {

const QString kTestDevice = QStringLiteral("Test device");

// The order is that of Screen::times, which KnownScreen lists by position: set time, then group 1
// and group 2, each hour, minute, second, value.
constexpr int kTimeIds[] = {IDC_SET_HOUR,      IDC_SET_MINUTE,    IDC_SET_SECOND,   IDC_GROUP1_HOUR,
                            IDC_GROUP1_MINUTE, IDC_GROUP1_SECOND, IDC_GROUP1_VALUE, IDC_GROUP2_HOUR,
                            IDC_GROUP2_MINUTE, IDC_GROUP2_SECOND, IDC_GROUP2_VALUE};

void PutText(CDeviceMemory& memory, int address, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        memory.SetByte(static_cast<std::size_t>(address) + i, static_cast<std::uint8_t>(bytes[i]));
    }
}

}  // namespace

// GoogleTest finds this overload by argument lookup and prints it when two screens differ. The
// quotes make blanks and empty fields visible.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << "{admin '" << s.admin << "', password '" << s.password << "', relay '" << s.relayOnTime
        << "', ssm " << s.ssm << " '" << s.ssmLabel << "', relayMsg " << s.relayMsg << " '"
        << s.relayMsgLabel << "', times";
    for (const std::string& t : s.times) *os << " '" << t << "'";
    *os << ", guests";
    for (const auto& [row, number] : s.guests) *os << " " << row << ":" << number;
    *os << "}";
}

std::chrono::nanoseconds PauseLog::Take(std::chrono::milliseconds nominal) {
    std::function<std::chrono::nanoseconds()> stretch;
    {
        std::lock_guard lock(m_mutex);
        // Compared before the push, so the index counts from zero: with index 0 the first pause
        // after a Clear is the stretched one.
        if (m_nominal.size() == m_stretchIndex) stretch = m_stretch;
        m_nominal.push_back(static_cast<long>(nominal.count()));
    }
    // Runs after the lock is released: the callback may block for long or call back into this log,
    // and the mutex is not recursive. Without a callback the pause takes no time.
    return stretch ? stretch() : std::chrono::nanoseconds{0};
}

std::vector<long> PauseLog::Nominal() const {
    std::lock_guard lock(m_mutex);
    return m_nominal;
}

void PauseLog::Clear() {
    std::lock_guard lock(m_mutex);
    // Restarts the count that Stretch's index refers to; a callback already set stays set.
    m_nominal.clear();
}

void PauseLog::Stretch(std::size_t index, std::function<std::chrono::nanoseconds()> length) {
    std::lock_guard lock(m_mutex);
    m_stretchIndex = index;
    m_stretch = std::move(length);
}

void Signal::Raise() {
    {
        std::lock_guard lock(m_mutex);
        m_up = true;
    }
    m_raised.notify_all();
}

bool Signal::Wait(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // The flag stays up, so a Raise that came before the Wait is not missed. False means the
    // deadline passed with the flag still down.
    return m_raised.wait_for(lock, deadline, [this] { return m_up; });
}

// Made once, on the first call, and shared by the tests of the process. If a step of the setup
// fails, the path stays empty, which callers can check.
const SilentLine& Silent() {
    static const SilentLine line = [] {
        SilentLine made;
        made.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (made.master >= 0 && ::grantpt(made.master) == 0 && ::unlockpt(made.master) == 0 &&
            ::ptsname_r(made.master, name, sizeof name) == 0) {
            made.path = name;
        }
        return made;
    }();
    return line;
}

bool SilentLine::Send(const std::string& bytes) const {
    // A partial write counts as a failure, just as an error does.
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

SimulatorOptions ExchangeTest::FastDevice() {
    SimulatorOptions options;
    options.baudRate = 115200;
    options.learnDelay = std::chrono::milliseconds{0};
    // The upload's steps cross threads; on a busy machine the gap between a
    // command and its frame can pass the device's 500 ms, which these tests
    // are not about.
    options.frameTimeout = std::chrono::seconds{10};
    return options;
}

void ExchangeTest::SetUp() {
    // The device has to run first, since OpenWindow offers its port path to the window.
    ASSERT_EQ(m_device.Start(), 0);
    OpenWindow();
}

void ExchangeTest::OpenWindow() {
    m_dlg = std::make_unique<CPelionDlg>(
        nullptr,
        std::vector<std::pair<CString, CString>>{
            {CString::FromUtf8(m_device.PortPath()), CString::FromUtf8(kTestDevice.toStdString())},
            {CString::FromUtf8(Silent().path), u"Silent line"}});
    View().SetPauseLength(
        [this](std::chrono::milliseconds nominal) { return m_pauses.Take(nominal); });
    AfxGetApp()->m_pMainWnd = m_dlg.get();
    ASSERT_TRUE(m_dlg->Create());
    QWidget* window = m_dlg->GetWidget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // valueChanged fires only when the value differs from the last. Value and words are stored
    // together, so equal indices belong to the same moment; hidden text is stored as an empty
    // string.
    QObject::connect(Progress(), &QProgressBar::valueChanged, [this](int value) {
        m_progressValues.push_back(value);
        m_progressWords.push_back(Progress()->isTextVisible() ? Progress()->format().toStdString()
                                                              : std::string());
    });
}

void ExchangeTest::TearDown() {
    // A test may have closed the window itself, which leaves m_dlg null.
    if (m_dlg) CloseWindow();
    AfxGetApp()->m_pMainWnd = nullptr;
}

void ExchangeTest::OpenPort(const QString& port, const QString& baud) {
    CSerialSettingDlg& settings = View().SerialSetting();
    // Handed over before the click on Option, because the dialog's choices are made while that
    // click is still being handled. The box log must be empty on entry, as exactly one text is
    // expected afterwards.
    WhenModal(
        [&](QWidget*) {
            const std::pair<int, QString> choices[] = {{IDC_PORT, port}, {IDC_BAUD_RATE, baud}};
            for (const auto& [id, text] : choices) {
                auto* combo = qobject_cast<QComboBox*>(Control(settings, id));
                const int index = combo->findText(text);
                ASSERT_GE(index, 0) << text.toStdString();
                combo->setCurrentIndex(index);
            }
            QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
        },
        m_dlg->GetWidget());
    Click(IDC_OPTION);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Open success!"});
    ASSERT_TRUE(View().PortOpen());
    m_boxes.Clear();
}

void ExchangeTest::ClosePort() {
    CSerialSettingDlg& settings = View().SerialSetting();
    WhenModal(
        [&](QWidget* dialog) {
            QTest::mouseClick(Control(settings, IDC_OPEN_CLOSE), Qt::LeftButton);
            // The dialog stays up after the port closes, so Escape ends it.
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        m_dlg->GetWidget());
    Click(IDC_OPTION);
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Close success!"});
    ASSERT_FALSE(View().PortOpen());
    m_boxes.Clear();
}

void ExchangeTest::ReadDevice() {
    Click(IDC_DOWNLOAD);
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_DOWNLOAD)->isEnabled(); }));
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Complete receiver"});
    m_boxes.Clear();
    m_pauses.Clear();
    m_progressValues.clear();
    // Marks how much the device has heard so far; ReceivedSinceRead returns only what comes after,
    // or an empty string if nothing did.
    m_receivedBefore = m_device.Received().size();
}

std::string ExchangeTest::ReceivedSinceRead() const {
    return m_device.Received().substr(m_receivedBefore);
}

void ExchangeTest::Click(int id) { QTest::mouseClick(Control(*m_dlg, id), Qt::LeftButton); }

bool ExchangeTest::WaitFor(const std::function<bool()>& done, int ms) {
    // Qt's event loop runs during the wait, so queued handlers and timers go on working. Returns
    // false on time-out.
    return QTest::qWaitFor(done, ms);
}

bool ExchangeTest::WaitForUploadEnd(int ms) {
    return WaitFor(
        [&] {
            const std::vector<std::string> texts = m_boxes.Texts();
            // The last box alone does not show that the controls are back, so the button is
            // checked too.
            return !texts.empty() && texts.back() == "Complete set" &&
                   Control(*m_dlg, IDC_UPLOAD)->isEnabled();
        },
        ms);
}

Screen ExchangeTest::ReadScreen() {
    CPelionDlg& d = *m_dlg;
    Screen s;
    s.admin = Text(d, IDC_ADMIN_NUMBER);
    s.password = Text(d, IDC_PASSWORD);
    s.relayOnTime = Text(d, IDC_RELAY_TIME);
    s.ssm = d.GetDlgItemAs<CButton>(IDC_SSM)->GetCheck() == BST_CHECKED;
    s.ssmLabel = Text(d, IDC_SSM);
    s.relayMsg = d.GetDlgItemAs<CButton>(IDC_RELAY_MSG)->GetCheck() == BST_CHECKED;
    s.relayMsgLabel = Text(d, IDC_RELAY_MSG);
    for (int id : kTimeIds) s.times.push_back(Text(d, id));
    for (int row = 0; row < View().GuestList().GetItemCount(); ++row) {
        s.guests.emplace_back(View().GuestList().GetItemText(row, 0).ToUtf8(),
                              View().GuestList().GetItemText(row, 1).ToUtf8());
    }
    return s;
}

void ExchangeTest::ShowRecord(const CPelionMode& record) {
    View().ShowRecord(record);
}

QProgressBar* ExchangeTest::Progress() {
    return qobject_cast<QProgressBar*>(Control(*m_dlg, IDC_PROGRESS));
}

void ExchangeTest::CloseWindow() {
    QTest::keyClick(m_dlg->GetWidget(), Qt::Key_Escape);
    m_dlg.reset();
}

bool ExchangeTest::LineIsFree(const std::string& path) {
    CSerial probe;
    return probe.Open(path) == 0;
}

namespace {

std::chrono::microseconds CpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto time = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    // User plus system time of the whole process, so a spinning worker thread counts as well as
    // the window's.
    return time(usage.ru_utime) + time(usage.ru_stime);
}

}  // namespace

void ExchangeTest::ExpectDisconnected(const std::string& boxStart) {
    // Whatever was still running has ended by now.
    ASSERT_TRUE(WaitFor([&] { return Control(*m_dlg, IDC_OPTION)->isEnabled(); }));
    const std::vector<std::string> texts = m_boxes.Texts();
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0].substr(0, boxStart.size()), boxStart) << texts[0];
    EXPECT_EQ(m_boxes.Boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_FALSE(View().PortOpen());
    EXPECT_EQ(EnabledControls(), (std::set<int>{IDC_OPTION, IDC_ABOUT, IDC_PROGRESS}));
    EXPECT_EQ(Text(*m_dlg, IDC_LEARN), "Learn");
    EXPECT_EQ(Progress()->value(), 0);
    EXPECT_EQ(Progress()->accessibleName(), QStringLiteral("No transfer under way"));

    // Half a second of an idle window costs a small part of that in CPU.
    const auto before = CpuTime();
    QTest::qWait(500);
    // One thread spinning through the wait would use about 500 ms, twice the limit.
    EXPECT_LT(CpuTime() - before, std::chrono::milliseconds(250)) << "something spins";

    // The port can be opened again.
    m_boxes.Clear();
}

CDeviceMemory KnownImage() {
    CDeviceMemory memory;                // factory settings: blank guest slots, zero elsewhere
    PutText(memory, 0x0002, "24680");    // password
    PutText(memory, 0x0007, "00005");    // relay on-time
    PutText(memory, 0x000C, "1");        // SSM ON
    PutText(memory, 0x000D, "5550001");  // guest slot 0
    PutText(memory, 0x0014, "123    ");  // slot 1: three digits, four blanks
    // The explicit length keeps the four zero bytes; a plain literal would end at the first.
    PutText(memory, 0x001B, std::string_view("987\0\0\0\0", 7));  // slot 2: cut by a zero byte
    PutText(memory, 0x00B5, "5550024");                           // slot 24, the last of page 0
    memory.SetByte(0x00BC, 8);                                    // administrator number length
    PutText(memory, 0x00BD, "55501234");
    PutText(memory, 0x00D1, "0");  // Relay Msg OFF
    // Each time is stored second, minute, hour, the reverse of the screen: 45, 30, 12 shows as
    // 12:30:45. The two values follow, high byte first: 0x002C is 44 and 0x03E7 is 999.
    const std::uint8_t times[] = {45, 30, 12, 3, 2, 0, 58, 59, 23, 0x00, 0x2C, 0x03, 0xE7};
    for (std::size_t i = 0; i < std::size(times); ++i) memory.SetByte(0x00E7 + i, times[i]);
    PutText(memory, 0x0100, "5550025");  // slot 25, the first of page 1
    PutText(memory, 0x01F5, "5550060");  // slot 60, the last of page 1
    // Page 1 holds slots 25 to 60, 36 of 7 bytes each. Slot 249 is 224 past slot 25, or 6 pages
    // and 8 slots, hence page 7 at offset 56, 0x38.
    PutText(memory, 0x0738, "5550249");  // slot 249
    return memory;
}

Screen KnownScreen() {
    Screen s;
    s.admin = "55501234";
    s.password = "24680";
    s.relayOnTime = "00005";
    s.ssm = true;
    s.ssmLabel = "ON";
    s.relayMsg = false;
    s.relayMsgLabel = "OFF";
    s.times = {"12", "30", "45", "0", "2", "3", "44", "23", "59", "58", "999"};
    // Rows are numbered from 1, so slot 24 shows as 25. Blank slots have no row, and trailing
    // blanks or zero bytes are dropped.
    s.guests = {{"1", "5550001"},  {"2", "123"},      {"3", "987"},      {"25", "5550024"},
                {"26", "5550025"}, {"61", "5550060"}, {"250", "5550249"}};
    return s;
}
