// The soak run: torvane-cli, called in-process, against simulated devices on
// pseudo-terminals for as long as it is asked, one step after the other,
// each step picked at random from a seed the run prints so that a failure can
// be replayed. After every step it checks what docs/command-line.md documents: the
// exit code, the device's settings against the profile after a success, and
// what a failure leaves in the device. The run ends with one line: steps,
// steps that held, and the process's peak memory, descriptors and threads at
// the start and at the end.
//
//   torvane_soak [--minutes M] [--seed S] [--steps N]
//
// --steps runs that many steps however long they take, in place of minutes.
// Exit 0 when every step held and nothing leaked, 1 otherwise, 2 on bad
// arguments.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Cli.h"
#include "Comparison.h"
#include "DeviceMemory.h"
#include "FrameChanges.h"
#include "PelionMode.h"
#include "PelionSimulator.h"
#include "Profile.h"
#include "Pty.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Random = std::mt19937_64;

constexpr int kBaudRate = 115200;
// Devices kept running between steps; "several ports at once" uses up to all.
constexpr std::size_t kDevices = 4;
// A device is started afresh once it has taken this many frames, so that its
// log of the line does not grow for the whole run and count as ours.
constexpr std::size_t kFramesBeforeRestart = 2000;
// Descriptors and threads the process may hold at the end beyond those at
// the start: none. Every descriptor and thread a step opens is its own and
// is closed or joined before the step ends, the devices keep theirs from
// start to end, and nothing in a step opens something once and keeps it; so
// any extra, however small, grows with the steps and is a leak.
constexpr long kDescriptorAllowance = 0;

// A twentieth of the upload's pauses: a full upload takes under 4 s, and the
// device's "ERROR" still comes well within the 50 ms after a frame.
std::chrono::milliseconds ShortPause(std::chrono::milliseconds nominal) { return nominal / 20; }

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// What the process holds, from /proc/self.
struct Figures {
    long peakKiB = 0;      // VmHWM
    long residentKiB = 0;  // VmRSS
    long descriptors = 0;
    long threads = 0;
};

long StatusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

Figures Measure() {
    Figures figures;
    figures.peakKiB = StatusField("VmHWM");
    figures.residentKiB = StatusField("VmRSS");
    figures.threads = StatusField("Threads");
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/self/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        ++figures.descriptors;
    }
    // The listing's own descriptor was open while it counted.
    --figures.descriptors;
    return figures;
}

std::string MiB(long kib) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << static_cast<double>(kib) / 1024.0 << " MiB";
    return text.str();
}

std::string Digits(Random& random, int count) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + digit(random));
    return text;
}

int Between(Random& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool OneIn(Random& random, int n) { return Between(random, 1, n) == 1; }

CString Text(const std::string& text) { return CString::FromUtf8(text); }

// A guest number not yet in the record's list.
CString NewGuest(Random& random, const CPelionMode& record) {
    for (;;) {
        const CString number = Text(Digits(random, 7));
        if (std::find(record.m_guests.begin(), record.m_guests.end(), number) ==
            record.m_guests.end())
            return number;
    }
}

// Settings the window's field checks accept, with a random share of the
// guest list filled.
CPelionMode RandomRecord(Random& random) {
    CPelionMode record;
    record.m_admin = Text(Digits(random, Between(random, 8, 16)));
    record.m_password = Text(Digits(random, 5));
    record.m_relayOnTime = Text(Digits(random, 4) + std::to_string(Between(random, 1, 9)));
    record.m_ssm = OneIn(random, 2);
    record.m_relayMsg = OneIn(random, 2);
    const auto below = [&](int bound) {
        return Text(std::to_string(Between(random, 0, bound - 1)));
    };
    record.m_setHour = below(24);
    record.m_setMinute = below(60);
    record.m_setSecond = below(60);
    record.m_group1Hour = below(24);
    record.m_group1Minute = below(60);
    record.m_group1Second = below(60);
    record.m_group1Value = below(1000);
    record.m_group2Hour = below(24);
    record.m_group2Minute = below(60);
    record.m_group2Second = below(60);
    record.m_group2Value = below(1000);
    const int share = Between(random, 0, 100);
    for (CString& guest : record.m_guests) {
        if (Between(random, 1, 100) <= share) guest = NewGuest(random, record);
    }
    return record;
}

// A few edits of what a device holds, as an installer makes them.
void Edit(Random& random, CPelionMode& record) {
    for (int edits = Between(random, 1, 3); edits > 0; --edits) {
        switch (Between(random, 0, 3)) {
            case 0:
                record.m_guests[static_cast<std::size_t>(Between(random, 0, kMaxGuests - 1))] =
                    NewGuest(random, record);
                break;
            case 1:
                record.m_guests[static_cast<std::size_t>(Between(random, 0, kMaxGuests - 1))]
                    .Empty();
                break;
            case 2:
                record.m_setHour = Text(std::to_string(Between(random, 0, 23)));
                break;
            default:
                record.m_ssm = !record.m_ssm;
                break;
        }
    }
}

std::vector<std::string> FramesOf(CPelionMode record) {
    const std::vector<std::string> recordFrames = record.EncodeFrames();
    return recordFrames;
}

// A device's memory after a whole upload of the record onto factory settings.
CDeviceMemory Holding(const CPelionMode& record) {
    CDeviceMemory memory;
    for (const std::string& frame : FramesOf(record)) memory.ApplyFrame(frame);
    return memory;
}

// The argument list with "--port" for each port, at the line's rate.
std::vector<std::string> Args(std::vector<std::string> args,
                              const std::vector<std::string>& ports) {
    std::vector<std::string> options;
    for (const std::string& port : ports) options.insert(options.end(), {"--port", port});
    options.insert(options.end(), {"--baud", std::to_string(kBaudRate)});
    args.insert(args.begin() + 1, options.begin(), options.end());
    return args;
}

// One step's expectations against what happened; empty when it held.
class CFindings {
public:
    void Expect(bool holds, const std::string& what) {
        if (!holds) m_problems.push_back(what);
    }
    void ExpectCode(const Outcome& got, int expected) {
        if (got.code != expected) {
            // One line per failure: the command's lines joined.
            std::string err = got.err;
            while (!err.empty() && err.back() == '\n') err.pop_back();
            for (std::size_t at = err.find('\n'); at != std::string::npos; at = err.find('\n', at))
                err.replace(at, 1, " / ");
            m_problems.push_back("expected exit " + std::to_string(expected) + ", got " +
                                 std::to_string(got.code) + (err.empty() ? "" : " (" + err + ")"));
        }
    }
    void ExpectOut(const Outcome& got, const std::string& expected) {
        Expect(got.out == expected,
               "expected output \"" + expected + "\", got \"" + got.out + "\"");
    }
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    std::vector<std::string> m_problems;
};

class CSoak {
public:
    explicit CSoak(std::uint64_t seed) : m_random(seed) {
        m_environment.pauseLength = ShortPause;
        m_environment.replyGap = 300ms;
        for (std::size_t i = 0; i < kDevices; ++i) {
            SimulatorOptions options;
            options.baudRate = kBaudRate;
            m_devices.push_back(std::make_unique<CPelionSimulator>(options));
            if (m_devices.back()->Start() != 0)
                throw std::runtime_error("a simulator would not start");
        }
    }

    // The step's kind; its problems (none when it held).
    std::pair<std::string, std::vector<std::string>> Step() {
        // Every device starts the step running and without faults, whatever
        // the step before did or where it threw.
        for (std::size_t i = 0; i < kDevices; ++i) {
            if (!Device(i).IsRunning() || Device(i).Finished() ||
                Device(i).Frames().size() > kFramesBeforeRestart) {
                Restart(i);
            }
            Device(i).SetFaults({});
        }
        // A step on one port takes any of the devices. Now and then it starts
        // from other settings than the last step left, factory ones included.
        m_current = static_cast<std::size_t>(Between(m_random, 0, kDevices - 1));
        if (OneIn(m_random, 8)) {
            Current().SetMemory(OneIn(m_random, 3) ? CDeviceMemory()
                                                   : Holding(RandomRecord(m_random)));
        }
        struct Kind {
            const char* name;
            int weight;
            void (CSoak::*run)(CFindings&);
        };
        static const Kind kinds[] = {
            {"download", 3, &CSoak::Download},
            {"upload", 2, &CSoak::Upload},
            {"changes-only upload", 3, &CSoak::ChangesOnly},
            {"ERROR at a frame", 2, &CSoak::ErrorAtFrame},
            {"hang-up in a reply", 1, &CSoak::HangUpInReply},
            {"hang-up in an upload", 1, &CSoak::HangUpInUpload},
            {"silent device", 1, &CSoak::Silent},
            {"noise before the reply", 2, &CSoak::Noise},
            {"short dump", 2, &CSoak::ShortDump},
            {"several ports at once", 2, &CSoak::SeveralPorts},
            {"changes-only upload, real pauses", 1, &CSoak::RealPauses},
        };
        int total = 0;
        for (const Kind& kind : kinds) total += kind.weight;
        int pick = Between(m_random, 1, total);
        const Kind* chosen = &kinds[0];
        for (const Kind& kind : kinds) {
            if ((pick -= kind.weight) <= 0) {
                chosen = &kind;
                break;
            }
        }
        CFindings findings;
        try {
            (this->*chosen->run)(findings);
        } catch (const std::exception& error) {
            findings.Expect(false, std::string("threw: ") + error.what());
        }
        return {chosen->name, findings.Problems()};
    }

private:
    CPelionSimulator& Device(std::size_t index) { return *m_devices[index]; }
    CPelionSimulator& Current() { return Device(m_current); }

    // A new line for the device, its memory kept, its faults cleared.
    void Restart(std::size_t index) {
        CPelionSimulator& device = Device(index);
        const CDeviceMemory memory = device.Memory();
        device.Stop();
        device.SetFaults({});
        device.SetMemory(memory);
        if (device.Start() != 0) throw std::runtime_error("a simulator would not restart");
    }

    Outcome Run(const std::vector<std::string>& args,
                const cli::Environment* environment = nullptr) const {
        std::ostringstream out, err;
        Outcome outcome;
        outcome.code = cli::Run(args, out, err, environment ? *environment : m_environment);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    std::string ProfileFile(const CPelionMode& record) {
        const std::string path = m_scratch / "profile.json";
        profile::WriteFileAtomically(path, profile::Write(record));
        return path;
    }

    // A profile to upload: edits of what the device holds, or new settings.
    CPelionMode Wanted(const CDeviceMemory& before) {
        CPelionMode record = profile::DecodeSettings(before.Dump());
        if (!profile::Check(record).empty() || OneIn(m_random, 4)) return RandomRecord(m_random);
        Edit(m_random, record);
        return record;
    }

    // The frames an upload of `record` sends to a device holding `before`.
    static std::vector<std::string> Sending(const CPelionMode& record, const CDeviceMemory& before,
                                            bool changesOnly) {
        std::vector<std::string> frames = FramesOf(record);
        if (!changesOnly) return frames;
        std::vector<std::string> sending;
        for (std::size_t index : ChangedFrames(frames, before.Dump()))
            sending.push_back(frames[index]);
        return sending;
    }

    // After a success: the device holds the profile, and nothing else changed.
    static void ExpectHolds(CFindings& findings, const CPelionSimulator& device,
                            const CDeviceMemory& before, const CPelionMode& record) {
        const std::string now = device.Memory().Dump();
        findings.Expect(profile::CompareUpload(now, record).Same(),
                        "the device on " + device.PortPath() + " does not hold the profile");
        findings.Expect(now == ApplyFramesToDump(before.Dump(), FramesOf(record)),
                        "the device on " + device.PortPath() +
                            " holds other bytes than an upload of the profile leaves");
    }

    // After a failure: the device took exactly the first `taken` frames.
    static void ExpectTookFirst(CFindings& findings, const CPelionSimulator& device,
                                const CDeviceMemory& before, std::vector<std::string> sending,
                                std::size_t taken) {
        sending.resize(std::min(taken, sending.size()));
        findings.Expect(device.Memory().Dump() == ApplyFramesToDump(before.Dump(), sending),
                        "the device on " + device.PortPath() + " does not hold the first " +
                            std::to_string(taken) + " frames over what it held");
    }

    static void ExpectUnchanged(CFindings& findings, const CPelionSimulator& device,
                                const CDeviceMemory& before, std::size_t framesBefore) {
        findings.Expect(
            device.Memory().Dump() == before.Dump() && device.Frames().size() == framesBefore,
            "the device on " + device.PortPath() + " took frames it should not have");
    }

    // What an upload says it sent: all the frames it planned, and the
    // device's count where a changes-only upload planned fewer.
    static std::string SentLine(std::size_t sent, std::size_t device) {
        if (sent == 0) return "nothing to send: the device already holds the profile\n";
        const std::string count = std::to_string(sent);
        std::string line = "sent " + count + " of " + count + (sent == 1 ? " frame" : " frames");
        if (sent != device) line += " (of the device's " + std::to_string(device) + ")";
        return line + "\n";
    }

    void Download(CFindings& findings) {
        CPelionSimulator& device = Current();
        const std::string output = m_scratch / "download.json";
        const Outcome got = Run(Args({"download", "-o", output}, {device.PortPath()}));
        findings.ExpectCode(got, cli::kExitOk);
        if (got.code != cli::kExitOk) return;
        findings.Expect(profile::ReadFile(output) ==
                            profile::Write(profile::DecodeSettings(device.Memory().Dump())),
                        "the downloaded profile is not what the device holds");
    }

    // A full or changes-only upload, with or without --verify, on one device.
    void UploadTo(CFindings& findings, bool changesOnly, const cli::Environment* environment,
                  std::optional<CPelionMode> wanted = {}) {
        CPelionSimulator& device = Current();
        const CDeviceMemory before = device.Memory();
        const CPelionMode record = wanted ? *wanted : Wanted(before);
        const bool verify = changesOnly || OneIn(m_random, 2);
        std::vector<std::string> args = {"upload", ProfileFile(record)};
        if (changesOnly) args.push_back("--changes-only");
        if (verify) args.push_back("--verify");
        const Outcome got = Run(Args(args, {device.PortPath()}), environment);
        findings.ExpectCode(got, cli::kExitOk);
        findings.ExpectOut(
            got, SentLine(Sending(record, before, changesOnly).size(), FramesOf(record).size()) +
                     (verify ? "the device holds the profile\n" : ""));
        ExpectHolds(findings, device, before, record);
    }

    void Upload(CFindings& findings) { UploadTo(findings, false, nullptr); }
    void ChangesOnly(CFindings& findings) { UploadTo(findings, true, nullptr); }

    // The window's pacing for real, cheap because one frame changes.
    void RealPauses(CFindings& findings) {
        CPelionSimulator& device = Current();
        CPelionMode record = profile::DecodeSettings(device.Memory().Dump());
        if (!profile::Check(record).empty()) {
            record = RandomRecord(m_random);
            device.SetMemory(Holding(record));
        }
        record.m_guests[static_cast<std::size_t>(Between(m_random, 0, kMaxGuests - 1))] =
            NewGuest(m_random, record);
        cli::Environment real = m_environment;
        real.pauseLength = {};
        UploadTo(findings, true, &real, record);
    }

    void ErrorAtFrame(CFindings& findings) {
        CPelionSimulator& device = Current();
        const CDeviceMemory before = device.Memory();
        const CPelionMode record = Wanted(before);
        const bool changesOnly = OneIn(m_random, 2);
        const std::vector<std::string> sending = Sending(record, before, changesOnly);
        if (sending.empty()) return UploadTo(findings, changesOnly, nullptr, record);
        const std::size_t framesBefore = device.Frames().size();
        const int refused = Between(m_random, 0, static_cast<int>(sending.size()) - 1);
        SimulatorFaults faults;
        faults.errorAtFrame = static_cast<int>(framesBefore) + refused;
        device.SetFaults(faults);
        std::vector<std::string> args = {"upload", ProfileFile(record)};
        if (changesOnly) args.push_back("--changes-only");
        const Outcome got = Run(Args(args, {device.PortPath()}));
        device.SetFaults({});
        findings.ExpectCode(got, cli::kExitRefused);
        findings.Expect(
            device.Frames().size() - framesBefore == static_cast<std::size_t>(refused) + 1,
            "the device took " + std::to_string(device.Frames().size() - framesBefore) +
                " frames, expected " + std::to_string(refused + 1) + " up to the refused one");
        ExpectTookFirst(findings, device, before, sending, static_cast<std::size_t>(refused));
    }

    // The device hangs up in its settings reply: a download, or the one a
    // changes-only upload starts with (then nothing is sent).
    void HangUpInReply(CFindings& findings) {
        CPelionSimulator& device = Current();
        const CDeviceMemory before = device.Memory();
        const std::size_t framesBefore = device.Frames().size();
        SimulatorFaults faults;
        // Short of the last byte, so the reply is never whole.
        faults.hangUpAfterBytes = Between(m_random, 1, 7 + 1816 + 3 - 1);
        device.SetFaults(faults);
        const bool upload = OneIn(m_random, 2);
        const Outcome got =
            upload
                ? Run(Args({"upload", ProfileFile(Wanted(before)), "--changes-only"},
                           {device.PortPath()}))
                : Run(Args({"download", "-o", m_scratch / "download.json"}, {device.PortPath()}));
        findings.ExpectCode(got, cli::kExitPort);
        findings.Expect(device.WaitForFinish(5s), "the device did not hang up");
        ExpectUnchanged(findings, device, before, framesBefore);
        Restart(m_current);
    }

    // The device goes away after a random frame of an upload.
    void HangUpInUpload(CFindings& findings) {
        CPelionSimulator& device = Current();
        const CDeviceMemory before = device.Memory();
        const CPelionMode record = RandomRecord(m_random);
        const std::vector<std::string> sending = FramesOf(record);
        const std::size_t framesBefore = device.Frames().size();
        // Early enough that the upload is still running when the line goes.
        const std::size_t after = static_cast<std::size_t>(
            Between(m_random, 1, std::min(40, static_cast<int>(sending.size()) - 10)));
        const std::vector<std::string> args =
            Args({"upload", ProfileFile(record)}, {device.PortPath()});
        Outcome got;
        std::thread command([&] { got = Run(args); });
        const bool reached = device.WaitForFrames(framesBefore + after, 30s);
        device.Stop();
        command.join();
        findings.Expect(reached, "the upload never reached frame " + std::to_string(after));
        findings.ExpectCode(got, cli::kExitPort);
        const std::size_t taken = device.Frames().size() - framesBefore;
        findings.Expect(taken >= after && taken < sending.size(),
                        "the device took " + std::to_string(taken) + " frames");
        ExpectTookFirst(findings, device, before, sending, taken);
        Restart(m_current);
    }

    // Nobody answers: a download or a verify ends with its time-out.
    void Silent(CFindings& findings) {
        const Pty line;
        findings.Expect(!line.Path().empty(), "no pseudo-terminal for a silent line");
        if (line.Path().empty()) return;
        const std::string timeout = OneIn(m_random, 2) ? "0.1" : "0.3";
        const Outcome got =
            OneIn(m_random, 2)
                ? Run(Args({"download", "--timeout", timeout}, {line.Path()}))
                : Run(Args({"verify", ProfileFile(RandomRecord(m_random)), "--timeout", timeout},
                           {line.Path()}));
        findings.ExpectCode(got, cli::kExitNoAnswer);
    }

    // Bytes before every reply that hold no marker: a download or a
    // changes-only upload reads past them.
    void Noise(CFindings& findings) {
        static const char* const fixed[] = {"AT\r\nOK\r\n", "OK END #GPRS", "END", "\0\xff\r\n"};
        SimulatorFaults faults;
        if (OneIn(m_random, 2)) {
            faults.noiseBeforeReply = fixed[Between(m_random, 0, 3)];
        } else {
            for (int i = Between(m_random, 1, 64); i > 0; --i) {
                char byte = static_cast<char>(Between(m_random, 0, 255));
                faults.noiseBeforeReply += byte == '#' ? '.' : byte;
            }
        }
        Current().SetFaults(faults);
        if (OneIn(m_random, 2)) {
            Download(findings);
        } else {
            UploadTo(findings, true, nullptr);
        }
        Current().SetFaults({});
    }

    // The reply stops after a random number of settings bytes.
    void ShortDump(CFindings& findings) {
        CPelionSimulator& device = Current();
        const CDeviceMemory before = device.Memory();
        const std::size_t framesBefore = device.Frames().size();
        SimulatorFaults faults;
        faults.shortDump = Between(m_random, 1, 1815);
        device.SetFaults(faults);
        if (OneIn(m_random, 2)) {
            const std::string output = m_scratch / "short.json";
            const Outcome got = Run(Args({"download", "-o", output}, {device.PortPath()}));
            findings.ExpectCode(got, cli::kExitShortDump);
            const std::string reached =
                before.Dump().substr(0, static_cast<std::size_t>(faults.shortDump));
            findings.Expect(
                got.code == cli::kExitShortDump &&
                    profile::ReadFile(output) == profile::Write(profile::DecodeSettings(reached)),
                "the short profile is not what the reply reached");
        } else {
            const Outcome got = Run(Args({"upload", ProfileFile(Wanted(before)), "--changes-only"},
                                         {device.PortPath()}));
            findings.ExpectCode(got, cli::kExitShortDump);
        }
        device.SetFaults({});
        ExpectUnchanged(findings, device, before, framesBefore);
    }

    // Several ports at once, as one command: a session per port on its own
    // thread, sharing the process. The exit code is that of the first
    // failing port in the order given.
    int AtOnce(const std::vector<std::string>& args, const std::vector<std::string>& ports) const {
        return Run(Args(args, ports)).code;
    }

    void SeveralPorts(CFindings& findings) {
        const std::size_t count = static_cast<std::size_t>(Between(m_random, 2, kDevices));
        const CPelionMode record = Wanted(Device(0).Memory());
        const bool changesOnly = OneIn(m_random, 2);
        // Maybe one device refuses a frame; the others finish all the same.
        const int refusing =
            OneIn(m_random, 3) ? Between(m_random, 0, static_cast<int>(count) - 1) : -1;
        std::vector<std::string> ports;
        std::vector<CDeviceMemory> before;
        std::vector<std::size_t> framesBefore;
        std::vector<std::vector<std::string>> sending;
        std::vector<int> refusedAt(count, -1);
        int expected = cli::kExitOk;
        for (std::size_t i = 0; i < count; ++i) {
            CPelionSimulator& device = Device(i);
            ports.push_back(device.PortPath());
            before.push_back(device.Memory());
            framesBefore.push_back(device.Frames().size());
            sending.push_back(Sending(record, before.back(), changesOnly));
            if (static_cast<int>(i) == refusing && !sending.back().empty()) {
                refusedAt[i] = Between(m_random, 0, static_cast<int>(sending.back().size()) - 1);
                SimulatorFaults faults;
                faults.errorAtFrame = static_cast<int>(framesBefore.back()) + refusedAt[i];
                device.SetFaults(faults);
                if (expected == cli::kExitOk) expected = cli::kExitRefused;
            }
        }
        std::vector<std::string> args = {"upload", ProfileFile(record), "--verify"};
        if (changesOnly) args.push_back("--changes-only");
        Outcome got;
        got.code = AtOnce(args, ports);
        findings.ExpectCode(got, expected);
        for (std::size_t i = 0; i < count; ++i) {
            CPelionSimulator& device = Device(i);
            device.SetFaults({});
            if (refusedAt[i] < 0) {
                ExpectHolds(findings, device, before[i], record);
            } else {
                ExpectTookFirst(findings, device, before[i], sending[i],
                                static_cast<std::size_t>(refusedAt[i]));
            }
        }
    }

    Random m_random;
    ScratchFolder m_scratch;
    // The backups uploads and downloads keep go to the scratch folder.
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_scratch / "data"};
    cli::Environment m_environment;
    std::vector<std::unique_ptr<CPelionSimulator>> m_devices;
    std::size_t m_current = 0;  // the device of a step on one port
};

struct Options {
    double minutes = 1;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    long steps = -1;  // -1: as many as the minutes hold; else this many, however long
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        try {
            std::size_t used = 0;
            if (name == "--minutes") {
                options.minutes = std::stod(value, &used);
            } else if (name == "--seed") {
                options.seed = std::stoull(value, &used);
                options.seedGiven = true;
            } else if (name == "--steps") {
                options.steps = std::stol(value, &used);
            } else {
                return std::nullopt;
            }
            if (used != value.size()) return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!(options.minutes > 0)) return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: torvane_soak [--minutes M] [--seed S] [--steps N]\n";
        return 2;
    }
    if (!options->seedGiven) options->seed = std::random_device{}();
    std::ostringstream length;
    if (options->steps < 0) {
        length << options->minutes << " min";
    } else {
        length << options->steps << (options->steps == 1 ? " step" : " steps");
    }
    std::cout << "soak: seed " << options->seed << " (replay with --seed " << options->seed << "), "
              << length.str() << std::endl;

    long run = 0;
    long held = 0;
    Figures start;
    Figures end;
    {
        CSoak soak(options->seed);
        start = Measure();
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(options->minutes * 60));
        while (options->steps < 0 ? Clock::now() < deadline : run < options->steps) {
            ++run;
            auto [kind, problems] = soak.Step();
            if (problems.empty()) {
                ++held;
                continue;
            }
            for (const std::string& problem : problems) {
                std::ostringstream length;
                if (options->steps < 0) {
                    length << options->minutes << " min";
                } else {
                    length << options->steps << (options->steps == 1 ? " step" : " steps");
                }
                std::cout << "soak: seed " << options->seed << ", step " << run << " (" << kind
                          << ") failed: " << problem << std::endl;
            }
        }
        end = Measure();
    }

    std::cout << "soak: " << run << " steps, " << held << " held; peak memory "
              << MiB(start.peakKiB) << " at the start, " << MiB(end.peakKiB) << " at the end"
              << " (resident " << MiB(start.residentKiB) << ", " << MiB(end.residentKiB)
              << "); descriptors " << start.descriptors << ", " << end.descriptors << "; threads "
              << start.threads << ", " << end.threads << std::endl;
    bool leaked = false;
    if (end.descriptors > start.descriptors + kDescriptorAllowance) {
        std::cout << "soak: descriptors leaked: " << start.descriptors << " at the start, "
                  << end.descriptors << " at the end" << std::endl;
        leaked = true;
    }
    if (end.threads != start.threads) {
        std::cout << "soak: threads leaked: " << start.threads << " at the start, " << end.threads
                  << " at the end" << std::endl;
        leaked = true;
    }
    return held == run && !leaked ? 0 : 1;
}
