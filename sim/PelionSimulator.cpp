/*
 * Plays the device's end of a serial line on a pseudo-terminal. Start loads the memory file, opens
 * the terminal pair and, last of all, starts one serving thread. That thread reads the master
 * side, hands the bytes to the input parser and turns each parsed event into a log line, a change
 * of memory and an answer. Memory, faults, frames and received bytes are shared with callers under
 * m_mutex. A false from one of the serving helpers travels up to Run and ends the thread. Stop
 * wakes the thread through an eventfd, joins it, and only then closes the descriptors and saves
 * the memory.
 */
#include "PelionSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "DeviceInput.h"
#include "FileLock.h"
#include "Frame.h"
#include "Protocol.h"

namespace {

using protocol::kEnd;
using protocol::kError;
using protocol::kLearnFailed;
using protocol::kOk;

// Before a hang-up the simulator lets the program read what was sent, since
// closing the master discards whatever the slave has not read yet; it gives
// up after kDrainChecks looks at the queue (2 s).
constexpr std::chrono::milliseconds kDrainInterval{10};
constexpr int kDrainChecks = 200;

// Falls back to EIO so that a failed call never comes back as 0, which callers take for success.
long Errno() { return errno != 0 ? errno : EIO; }

// Leaves -1 behind, so a second call on the same descriptor does nothing. After a hang-up Stop
// closes the line again and relies on this.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Every flag set explicitly: cfmakeraw would keep HUPCL, CRTSCTS, IXOFF and
// IXANY as they were, and any of those changes what passes the line.
long MakeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return Errno();
    settings.c_iflag = 0;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    // Eight data bits, no parity, one stop bit, receiver on, modem lines ignored.
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    for (cc_t& c : settings.c_cc) c = _POSIX_VDISABLE;
    // Set after the loop, which overwrote both: a blocking read returns once at least one byte is
    // there, and no timer runs.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) return Errno();
    return 0;
}

// On success the caller owns both descriptors. On failure whatever was opened is closed again and
// path is left as it was.
long OpenPseudoTerminal(int& master, int& slave, std::string& path) {
    // The master does not block, so that WriteAll can wait for room and for Stop at the same time.
    // The slave below is opened blocking.
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0) return Errno();
    std::array<char, 128> name{};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name.data(), name.size()) != 0) {
        // Taken before CloseFd, since close may change errno.
        const long error = Errno();
        CloseFd(master);
        return error;
    }
    slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const long error = slave < 0 ? Errno() : MakeRaw(slave);
    if (error != 0) {
        CloseFd(slave);
        CloseFd(master);
        return error;
    }
    path = name.data();
    return 0;
}

// Printable text as it is, other bytes as \xNN, so a reply stays one line.
std::string Printable(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that text which merely looks like an escape cannot be
        // confused with one. A line feed comes out as \x0A. The cast above keeps bytes from 0x80
        // up from turning into negative indexes where char is signed.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0x0F];
        }
    }
    return text;
}

// A deadline that has passed gives a negative duration, which ppoll would reject with EINVAL, so
// it becomes zero: look once, do not wait. 1.5 s becomes {1, 500000000}.
timespec ToTimespec(std::chrono::nanoseconds duration) {
    using namespace std::chrono;
    duration = std::max(nanoseconds{0}, duration);
    const auto whole = duration_cast<seconds>(duration);
    return {static_cast<time_t>(whole.count()), static_cast<long>((duration - whole).count())};
}

// Multiplies before it divides, to keep the fraction: at 10 bit times a byte, 32 bytes at 9600
// baud are 320 bits, and 320 s / 9600 gives 33333333 ns. The rate must not be 0; Answer calls this
// only for a positive one.
std::chrono::nanoseconds LineTime(std::size_t bytes, int baudRate) {
    using namespace std::chrono;
    const auto bits = static_cast<long long>(bytes) * protocol::kBitTimesPerByte;
    return duration_cast<nanoseconds>(seconds{bits}) / baudRate;
}

// The command's own text comes first, then the result if there is one, then the end mark: Ok gives
// "#LEARN#OKEND". Silent never gets this far, because Learn returns before asking.
std::string LearnAnswer(SimulatorFaults::Learn learn) {
    std::string answer(protocol::kLearn);
    switch (learn) {
        case SimulatorFaults::Learn::Ok:
            answer += kOk;
            break;
        case SimulatorFaults::Learn::Er:
            answer += kLearnFailed;
            break;
        case SimulatorFaults::Learn::Both:
            answer += kOk;
            answer += kLearnFailed;
            break;
        case SimulatorFaults::Learn::None:
        case SimulatorFaults::Learn::Silent:
            break;
    }
    return answer += kEnd;
}

}  // namespace

// The serving thread's own state: the unparsed input and the command in
// progress. Lives on the serving thread only.
class CPelionSimulator::CServer {
public:
    explicit CServer(CPelionSimulator& owner) : m_owner(owner) {}

    // Returns when stopped, or when the line is gone.
    void Run();

private:
    using Clock = std::chrono::steady_clock;

    // false when serving must end.
    bool Process();
    bool Serve(const SDeviceInputEvent& event);
    // Lists what came of the frame and answers "ERROR".
    bool RefuseFrame(const SDeviceInputEvent& event);
    bool FrameIsLate() const;
    bool SendDump(const SimulatorFaults& faults);
    bool Learn(const SimulatorFaults& faults);
    bool Answer(std::string_view reply, const SimulatorFaults& faults,
                const std::string& logged = {});
    bool WriteAll(std::string_view bytes);
    bool Wait(std::chrono::nanoseconds duration);
    bool RealWait(std::chrono::nanoseconds duration);
    bool WaitUntilRead();
    void HangUp();
    SimulatorFaults Faults() const;
    Clock::time_point Now() const;
    void Log(const std::string& line) const;

    CPelionSimulator& m_owner;
    CDeviceInput m_input;
    // The faults as they stood when the write command came. A SetFaults between the command and
    // its frame does not change how that frame is answered.
    SimulatorFaults m_frameFaults;
    // When the frame in progress last got a byte (or its command came).
    Clock::time_point m_frameActive;
};

void CPelionSimulator::CServer::Run() {
    std::array<char, 4096> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{{{m_owner.m_master, POLLIN, 0}, {m_owner.m_wake, POLLIN, 0}}};
        // A frame in progress is waited for only until it is late.
        timespec timeout{};
        // Stays null while no frame is in progress, and ppoll then waits without limit for bytes
        // or for Stop.
        const timespec* limit = nullptr;
        if (m_input.InFrame()) {
            // The time the frame has left: with a timeout of 500 ms and the last byte 200 ms ago,
            // 300 ms. It is worked out afresh each round, so a signal that interrupts the wait
            // does not lengthen it.
            timeout = ToTimespec(m_frameActive + m_owner.m_options.frameTimeout - Now());
            limit = &timeout;
        }
        const int ready = ::ppoll(fds.data(), fds.size(), limit, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the line, so Stop wins over bytes that came in the same round; those
        // stay unread.
        if (fds[1].revents != 0) return;
        // Late before the new bytes came: they are commands, not the frame.
        if (m_input.InFrame() && FrameIsLate()) {
            const std::string why = "stopped arriving for " +
                                    std::to_string(m_owner.m_options.frameTimeout.count()) + " ms";
            // The ERROR for the lost frame goes out before the new bytes are read, so it precedes
            // any answer to them.
            if (!RefuseFrame(m_input.Expire(why))) return;
        }
        if (ready == 0) continue;
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(m_owner.m_master, buffer.data(), buffer.size());
            if (n > 0) {
                // Before anyone can see the bytes, so a test's clock moves after it.
                const Clock::time_point arrived = Now();
                const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
                {
                    // Held for the append only. The echo and the answers below can block for long,
                    // and callers need this mutex to look at the state meanwhile.
                    std::lock_guard lock(m_owner.m_mutex);
                    m_owner.m_received += bytes;
                }
                m_owner.m_changed.notify_all();
                // The echo goes out before the bytes are parsed, and so before any answer they
                // cause.
                if (Faults().echo && !WriteAll(bytes)) return;
                m_input.Feed(bytes);
                if (!Process()) return;
                // Whatever is pending now belongs to the frame in progress.
                if (m_input.InFrame()) m_frameActive = arrived;
                continue;
            }
            // Nothing to read after all: poll again. A read that returned 0 or failed for another
            // reason falls through to the test below, where the POLLIN bit ends the serving.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        }
        // The own slave descriptor keeps the line up, so this is not the
        // program closing its port; never poll a dead descriptor again.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) return;
    }
}

// Only the frame gaps are measured on this clock. RealWait stays on the steady clock, so a test
// clock that stands still cannot block it.
CPelionSimulator::CServer::Clock::time_point CPelionSimulator::CServer::Now() const {
    return m_owner.m_options.clock ? m_owner.m_options.clock() : Clock::now();
}

// A gap of exactly frameTimeout is already late. Run waits for just the remaining time, so a wait
// that ends on the dot must count.
bool CPelionSimulator::CServer::FrameIsLate() const {
    return Now() - m_frameActive >= m_owner.m_options.frameTimeout;
}

void CPelionSimulator::CServer::Log(const std::string& line) const {
    if (m_owner.m_options.log) m_owner.m_options.log(line);
}

// Hands out a copy, so that a command works with one consistent set even if SetFaults is called
// while it is being answered.
SimulatorFaults CPelionSimulator::CServer::Faults() const {
    std::lock_guard lock(m_owner.m_mutex);
    return m_owner.m_faults;
}

// One read can bring several commands, so this goes on until the parser has no further event. When
// serving must end, the events still waiting are left unserved.
bool CPelionSimulator::CServer::Process() {
    SDeviceInputEvent event;
    while (m_input.Next(event)) {
        if (!Serve(event)) return false;
    }
    return true;
}

bool CPelionSimulator::CServer::Serve(const SDeviceInputEvent& event) {
    switch (event.kind) {
        case SDeviceInputEvent::EDownload:
            Log("command " + std::string(protocol::kDownload));
            return SendDump(Faults());
        case SDeviceInputEvent::ELearn:
            Log("command " + std::string(protocol::kLearn));
            return Learn(Faults());
        case SDeviceInputEvent::EWrite:
            Log("command " + std::string(protocol::kWrite));
            // No answer yet: the write command is answered once its frame is complete, refused or
            // late.
            m_frameFaults = Faults();
            return true;
        case SDeviceInputEvent::ERefused:
            return RefuseFrame(event);
        case SDeviceInputEvent::EFrame:
            break;
    }
    bool applied = false;
    {
        std::lock_guard lock(m_owner.m_mutex);
        // Counts refused frames as well, since RefuseFrame lists them too: after one refused frame
        // the next has index 1. The default errorAtFrame of -1 matches none.
        const auto index = static_cast<long>(m_owner.m_frames.size());
        // The index test comes first, so a frame refused on request never reaches ApplyFrame.
        // Applying and listing share one lock, so whoever sees the frame in the list also sees its
        // effect in the memory.
        applied = index != m_frameFaults.errorAtFrame && m_owner.m_memory.ApplyFrame(event.frame);
        m_owner.m_frames.push_back(event.frame);
    }
    m_owner.m_changed.notify_all();
    Log("frame " + HexText(event.frame) + (applied ? "" : " refused as asked"));
    return Answer(applied ? kOk : kError, m_frameFaults);
}

// Reached from the parser's own refusals and from Run's timeout. The memory is left alone, but the
// frame is listed even when empty and so counts towards errorAtFrame. The answer carries the
// faults of the frame's command, noise and hang-up included.
bool CPelionSimulator::CServer::RefuseFrame(const SDeviceInputEvent& event) {
    Log("frame " + HexText(event.frame) + (event.frame.empty() ? "" : " ") +
        "refused: " + event.why);
    {
        std::lock_guard lock(m_owner.m_mutex);
        m_owner.m_frames.push_back(event.frame);
    }
    m_owner.m_changed.notify_all();
    return Answer(kError, m_frameFaults);
}

bool CPelionSimulator::CServer::SendDump(const SimulatorFaults& faults) {
    std::string image;
    {
        std::lock_guard lock(m_owner.m_mutex);
        // Copied under the lock, so a SetMemory during the slow, paced sending cannot mix two
        // images in one dump.
        image = m_owner.m_memory.Dump();
    }
    if (faults.endInsideImageAt >= 0) {
        const auto at = static_cast<std::size_t>(faults.endInsideImageAt);
        // Overwrites rather than inserts, so the image keeps its size. At offset 2047 of 2048
        // bytes only the "E" fits.
        for (std::size_t i = 0; i < kEnd.size() && at + i < image.size(); ++i)
            image[at + i] = kEnd[i];
    }
    if (faults.shortDump >= 0) {
        // Cuts, never lengthens: 5000 leaves a 2048-byte image whole. It runs after the mark was
        // placed, so a mark at 10 with a length of 11 keeps just its "E".
        image.resize(std::min(image.size(), static_cast<std::size_t>(faults.shortDump)));
    }

    std::string reply(protocol::kDownload);
    reply += image;
    if (!faults.neverSendEnd) reply += kEnd;
    return Answer(reply, faults,
                  std::string(protocol::kDownload) + " + " + std::to_string(image.size()) +
                      " bytes" + (faults.neverSendEnd ? "" : " + " + std::string(kEnd)));
}

bool CPelionSimulator::CServer::Learn(const SimulatorFaults& faults) {
    // True without an answer: the command is ignored and serving goes on.
    if (faults.learn == SimulatorFaults::Learn::Silent) return true;
    // Nothing is read from the line during this delay; bytes that arrive wait in the terminal
    // until the answer is out.
    if (!Wait(m_owner.m_options.learnDelay)) return false;
    return Answer(LearnAnswer(faults.learn), faults);
}

bool CPelionSimulator::CServer::Answer(std::string_view reply, const SimulatorFaults& faults,
                                       const std::string& logged) {
    Log("answer " + (logged.empty() ? Printable(reply) : logged) +
        (faults.noiseBeforeReply.empty()
             ? ""
             : " after " + std::to_string(faults.noiseBeforeReply.size()) + " bytes of noise"));
    std::string bytes = faults.noiseBeforeReply;
    bytes += reply;
    // Noise counts towards the hang-up. With 4 bytes of noise, "OK" and a hang-up after 5, the
    // noise and the "O" go out. A reply shorter than the limit is sent whole and the line stays
    // open; the count starts anew with the next reply. A limit of 0 closes the line without
    // sending a byte.
    std::size_t limit = bytes.size();
    const bool hangUp = faults.hangUpAfterBytes >= 0 &&
                        static_cast<unsigned long>(faults.hangUpAfterBytes) <= bytes.size();
    if (hangUp) limit = static_cast<std::size_t>(faults.hangUpAfterBytes);

    const int baudRate = m_owner.m_options.baudRate;
    // Unpaced, the whole reply is one chunk. Paced, 100 bytes go out as 32, 32, 32 and 4, each
    // followed by its own line time.
    const std::size_t chunk = faults.oneByteChunks ? 1 : baudRate > 0 ? kChunkSize : limit;
    for (std::size_t offset = 0; offset < limit; offset += chunk) {
        const std::size_t count = std::min(chunk, limit - offset);
        if (!WriteAll(std::string_view(bytes).substr(offset, count))) return false;
        if (baudRate > 0 && !Wait(LineTime(count, baudRate))) return false;
    }
    if (hangUp) {
        // False means that Stop came during the wait: Stop then closes the line itself and HungUp
        // stays false. Serving ends either way.
        if (WaitUntilRead()) {
            Log("hang-up after " + std::to_string(limit) + " bytes");
            HangUp();
        }
        return false;
    }
    return true;
}

// The master does not block, so a write may take only part of the bytes or none. The rest is kept
// and tried again once poll reports room.
bool CPelionSimulator::CServer::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_owner.m_master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // The program is not reading: wait for room, or for Stop.
        std::array<pollfd, 2> fds{{{m_owner.m_master, POLLOUT, 0}, {m_owner.m_wake, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return false;
        if (fds[1].revents != 0) return false;
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
    }
    return true;
}

// With a sleeper set, Stop cannot cut the wait short, so the wake descriptor is checked once
// afterwards, without waiting. WaitUntilRead calls RealWait directly, so the sleeper does not see
// that wait.
bool CPelionSimulator::CServer::Wait(std::chrono::nanoseconds duration) {
    if (m_owner.m_options.sleeper) {
        m_owner.m_options.sleeper(duration);
        std::array<pollfd, 1> wake{{{m_owner.m_wake, POLLIN, 0}}};
        return ::poll(wake.data(), wake.size(), 0) == 0;
    }
    return RealWait(duration);
}

// False when Stop asked the thread to end.
bool CPelionSimulator::CServer::RealWait(std::chrono::nanoseconds duration) {
    using namespace std::chrono;
    // Fixed once, so that waits interrupted by signals add up to the asked duration and no more.
    const auto deadline = steady_clock::now() + duration;
    for (;;) {
        const timespec timeout = ToTimespec(deadline - steady_clock::now());
        std::array<pollfd, 1> wake{{{m_owner.m_wake, POLLIN, 0}}};
        const int ready = ::ppoll(wake.data(), wake.size(), &timeout, nullptr);
        if (ready > 0) return false;
        if (ready == 0 || errno != EINTR) return true;
    }
}

// Waits until the program has read what was written, or gives up. The
// kernel moves written bytes into the slave's queue a little later, so an
// empty queue counts only when it is seen empty twice in a row. False when
// Stop came first.
bool CPelionSimulator::CServer::WaitUntilRead() {
    int emptySeen = 0;
    for (int check = 0; check < kDrainChecks && emptySeen < 2; ++check) {
        if (!RealWait(kDrainInterval)) return false;
        int queued = 0;
        // FIONREAD on the own slave descriptor counts what the program has not read yet, as both
        // ends share that queue. If it cannot be asked, the hang-up goes ahead.
        if (::ioctl(m_owner.m_slave, FIONREAD, &queued) != 0) return true;
        // Bytes seen in between start the count again: for 0, 5, 0, 0 it takes four checks.
        emptySeen = queued == 0 ? emptySeen + 1 : 0;
    }
    return true;
}

// Closing the master is what the program sees as a hang-up. Stop touches these descriptors only
// after its join, so the serving thread may close them here without a lock. The flag is set last:
// once HungUp is true, the line is closed.
void CPelionSimulator::CServer::HangUp() {
    CloseFd(m_owner.m_slave);
    CloseFd(m_owner.m_master);
    std::lock_guard lock(m_owner.m_mutex);
    m_owner.m_hungUp = true;
}

// The faults are taken from m_options, since the parameter has been moved from by then. This needs
// m_options declared before m_faults.
CPelionSimulator::CPelionSimulator(SimulatorOptions options)
    : m_options(std::move(options)), m_faults(m_options.faults) {}

// The result of the save is lost here; call Stop first to learn of a failure.
CPelionSimulator::~CPelionSimulator() { Stop(); }

long CPelionSimulator::Start() {
    // Still joinable after a hang-up has ended the thread, so a Stop has to come before the next
    // Start.
    if (m_thread.joinable()) return EALREADY;
    m_memoryFileProblem.clear();
    if (!m_options.memoryFile.empty()) {
        namespace fs = std::filesystem;
        const fs::path file = m_options.memoryFile;
        // Held from this load to the save at Stop: a second simulator on the
        // same file waits, and then starts from what this one saved.
        const fs::path lockFolder = file.has_parent_path() ? file.parent_path() : ".";
        std::error_code folderError;
        // Without its folder the file is not locked at all, and the load below is left to report
        // the trouble. A bare file name counts as lying in ".".
        if (fs::is_directory(lockFolder, folderError)) {
            auto lock = std::make_unique<files::CFileLock>(file);
            if (lock->Error() != 0) {
                m_memoryFileProblem = "memory file " + file.string() +
                                      ": cannot be locked: " + std::strerror(lock->Error());
                return lock->Error();
            }
            m_memoryLock = std::move(lock);
        }
        // Loaded aside, so a file that is refused leaves the present memory as it was.
        CDeviceMemory loaded;
        const ::MemoryFileProblem problem = loaded.LoadFile(file);
        using EKind = ::MemoryFileProblem::EKind;
        if (problem.kind == EKind::Missing) {
            // A fresh device, as long as its memory can be saved at Stop.
            const fs::path folder = file.has_parent_path() ? file.parent_path() : ".";
            std::error_code error;
            if (!fs::is_directory(folder, error)) {
                m_memoryFileProblem = "memory file " + file.string() +
                                      ": missing, and so is its folder " + folder.string();
                m_memoryLock.reset();
                return ENOENT;
            }
        } else if (problem) {
            m_memoryFileProblem = "memory file " + file.string() + ": " + problem.Describe();
            m_memoryLock.reset();
            return problem.kind == EKind::NotReadable ? problem.error : EINVAL;
        }
        // Replaces what SetMemory put there before Start, even when the file is missing. With no
        // memory file the memory lives on from one run to the next.
        std::lock_guard lock(m_mutex);
        m_memory = loaded;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        m_memoryLock.reset();
        return Errno();
    }
    if (const long error = OpenPseudoTerminal(m_master, m_slave, m_portPath); error != 0) {
        CloseFd(m_wake);
        m_memoryLock.reset();
        return error;
    }
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_received.clear();
        m_finished = false;
        m_hungUp = false;
    }
    // Last, because the thread uses the descriptors and options without a lock; they must be in
    // place before it runs.
    m_thread = std::thread([this] { Serve(); });
    return 0;
}

void CPelionSimulator::Serve() {
    CServer(*this).Run();
    {
        std::lock_guard lock(m_mutex);
        // Set however the serving ended, and notified, so that nobody in a WaitFor call sits out
        // the deadline for a thread that is gone.
        m_finished = true;
    }
    m_changed.notify_all();
    std::array<pollfd, 1> wake{{{m_wake, POLLIN, 0}}};
    // A readable wake descriptor means that Stop ended the serving, and the callback is then left
    // out. It runs on this thread, so it must not call Stop, which would have the thread join
    // itself.
    const bool stopped = ::poll(wake.data(), wake.size(), 0) != 0;
    if (!stopped && m_options.finished) m_options.finished();
}

long CPelionSimulator::Stop() {
    // Not running: nothing is saved, so the destructor after an explicit Stop does not write the
    // file again.
    if (!m_thread.joinable()) return 0;
    // An eventfd takes its value as eight bytes; a shorter write would be refused.
    const std::uint64_t one = 1;
    // The eventfd cannot be full after a single write; the thread reads it never.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    CloseLine();
    CloseFd(m_wake);
    if (m_options.memoryFile.empty()) return 0;
    // A copy, so the mutex is not held while the file is written.
    const CDeviceMemory memory = Memory();
    const long saved = memory.SaveFile(m_options.memoryFile, m_options.beforeSaveRename);
    // Released only after the save, so that a simulator waiting for the lock loads the saved
    // state.
    m_memoryLock.reset();
    return saved;
}

void CPelionSimulator::CloseLine() {
    CloseFd(m_slave);
    CloseFd(m_master);
}

// The slave descriptor blocks, so this can wait when the terminal's queue is full and the serving
// thread is not reading.
long CPelionSimulator::Hear(std::string_view bytes) const {
    // The own end of the program's side: what is written there reaches the
    // serving thread as the program's bytes do.
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_slave, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

bool CPelionSimulator::Finished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool CPelionSimulator::HungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

CDeviceMemory CPelionSimulator::Memory() const {
    std::lock_guard lock(m_mutex);
    return m_memory;
}

void CPelionSimulator::SetMemory(const CDeviceMemory& memory) {
    std::lock_guard lock(m_mutex);
    m_memory = memory;
}

// Replaces the whole set. A reply already being sent goes on with its own copy.
void CPelionSimulator::SetFaults(const SimulatorFaults& faults) {
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

std::vector<std::string> CPelionSimulator::Frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::string CPelionSimulator::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// An ended thread wakes the wait too, hence the second look at the count: with one frame taken,
// two wanted and the thread gone, this returns false at once instead of at the deadline.
bool CPelionSimulator::WaitForFrames(std::size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] {
        return m_frames.size() >= count || m_finished;
    }) && m_frames.size() >= count;
}

bool CPelionSimulator::WaitForReceived(std::size_t count,
                                       std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] {
        return m_received.size() >= count || m_finished;
    }) && m_received.size() >= count;
}

// Stays true after Stop until the next Start clears the flag. Before the first Start it waits out
// the deadline.
bool CPelionSimulator::WaitForFinish(std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_finished; });
}
