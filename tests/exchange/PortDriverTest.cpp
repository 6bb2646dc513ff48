// The port driver without a window: names, every way an open can fail and
// the sentence it gives, the warnings of a port that opened, and the
// built-in simulator. Ports are pseudo-terminals made here; nothing opens a
// real serial port.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "BuiltInSimulator.h"
#include "FakeServer.h"
#include "MessageTarget.h"
#include "PortDriver.h"
#include "PortHolder.h"
#include "Pty.h"
#include "PtyLineEnd.h"
#include "ScratchFolder.h"
#include "Serial.h"
#include "UploadPlan.h"

namespace {

// Drives CPortDriver::Open through the Opened fixture and checks the SPortOpen it returns: kind,
// error number, reason sentence, warnings and network delay. Tables of rows cover settings and
// failures, while helper processes, a fake network server and the simulator supply the cases that
// need somebody at the other end. Sentences are mostly compared whole, so a change of wording in
// the driver shows up here. The upload time is checked apart from these, as plain arithmetic
// without a port.
class NullTarget : public CMessageTarget {
public:
    // Messages are dropped, because the tests judge an open by its result and by the state of the
    // port.
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

// The order of the members matters: the driver's initializer reads the simulator pointer, so that
// pointer has to be declared first. Destruction runs the other way, so the driver goes before the
// port and the target it was given.
struct Opened {
    CSerialWnd port;
    NullTarget target;
    // The driver owns it.
    CBuiltInSimulator* simulator = new CBuiltInSimulator;
    CPortDriver driver{std::unique_ptr<IBuiltInDevice>(simulator)};
    // Without a line argument the defaults apply: 9600 baud, 8 data bits, no parity, as the
    // sentences expected further down show.
    SPortOpen Open(const std::string& name, const SLineSettings& line = {}) {
        return driver.Open(port, name, line, &target);
    }
};

TEST(PortDriver, OpensAPortByPathAndNamesWhatTheLineRunsOtherwise) {
    Pty pty;
    ASSERT_FALSE(pty.Path().empty());
    const struct {
        const char* what;
        SLineSettings line;
        // What GetSetup must report after the open, which may differ from what was asked.
        SLineSettings runs;
        // Compared as a whole list, so an empty one demands that no warning came. In the 7E1 row
        // data bits and parity differ and share one sentence; rate and stop bits match and go
        // unmentioned.
        std::vector<std::string> warnings;
    } rows[] = {
        {"as given",
         {19200, 8, CSerial::EParNone, CSerial::EStop2},
         {19200, 8, CSerial::EParNone, CSerial::EStop2},
         {}},
        // A pseudo-terminal always runs 8 data bits without parity; the port
        // stays open.
        {"7E1 on a pseudo-terminal",
         {9600, 7, CSerial::EParEven, CSerial::EStop1},
         {9600, 8, CSerial::EParNone, CSerial::EStop1},
         {"The port " + pty.Path() +
          " does not run what was asked: it runs 8 data bits instead of 7, No parity instead of "
          "Even "
          "parity."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh fixture for each row lets go of the port before the next row opens the same
        // path, which would otherwise be reported as in use.
        Opened o;
        const SPortOpen result = o.Open(pty.Path(), row.line);
        ASSERT_TRUE(result.Opened()) << result.reason;
        EXPECT_TRUE(o.port.IsOpen());
        EXPECT_EQ(result.warnings, row.warnings);
        // Parity and stop bits start at -1, so a value GetSetup left unwritten cannot pass for an
        // enumerator.
        int baud = 0, bits = 0, parity = -1, stop = -1;
        ASSERT_EQ(o.port.GetSetup(baud, bits, parity, stop), 0);
        EXPECT_EQ(baud, row.runs.baudRate);
        EXPECT_EQ(bits, row.runs.dataBits);
        EXPECT_EQ(parity, row.runs.parity);
        EXPECT_EQ(stop, row.runs.stopBits);
        EXPECT_EQ(o.port.GetMask(), line_options::kEventMask);
    }
}

TEST(PortDriver, EveryFailedOpenSaysWhyInOneSentence) {
    ScratchFolder scratch;
    const std::string file = scratch.File("profile.json", "{}");
    // The last row needs an error that has no kind of its own. Linux answers EIO when a
    // pseudo-terminal is opened before it has been unlocked.
    Pty locked(false);
    ASSERT_FALSE(locked.Path().empty());
    Pty pty;
    SLineSettings oddStops;
    oddStops.stopBits = CSerial::EStop1_5;  // 1.5 stop bits go with 5 data bits only
    // A name with a slash is taken as a path. A bare name is looked up, "null" as /dev/null for
    // one, and the sentence then gives the path found in parentheses behind the name.
    const struct {
        const char* what;
        std::string name;
        SLineSettings line;
        SPortOpen::EKind kind;
        long error;
        std::string reason;
    } rows[] = {
        {"a missing path",
         scratch / "ttyUSB9",
         {},
         SPortOpen::ENoDevice,
         ENOENT,
         "There is no port " + std::string(scratch / "ttyUSB9") + "."},
        {"a missing by-id name",
         "usb-Gone-if00",
         {},
         SPortOpen::ENoDevice,
         ENOENT,
         "There is no port usb-Gone-if00 (/dev/serial/by-id/usb-Gone-if00)."},
        {"a regular file",
         file,
         {},
         SPortOpen::ENotSerial,
         ENOTTY,
         file + " is not a serial port."},
        {"a device that is no terminal",
         "null",
         {},
         SPortOpen::ENotSerial,
         ENOTTY,
         "null (/dev/null) is not a serial port."},
        {"settings the driver refuses", pty.Path(), oddStops, SPortOpen::ESettingsRefused, EINVAL,
         "The driver of " + pty.Path() +
             " refused the line setting 1.5 stop bits with 8 data bits."},
        {"any other error, by its name",
         locked.Path(),
         {},
         SPortOpen::EOtherError,
         EIO,
         "The port " + locked.Path() + " cannot be opened: Input/output error (EIO)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Opened o;
        const SPortOpen result = o.Open(row.name, row.line);
        EXPECT_EQ(result.kind, row.kind);
        EXPECT_EQ(result.error, row.error);
        EXPECT_EQ(result.reason, row.reason);
        EXPECT_FALSE(o.port.IsOpen()) << "a port of no use is not kept open";
    }
}

// "... is in use by <this program> (process <pid>)."
void ExpectInUseBy(const std::string& path, int pid) {
    // The caller must keep holding the port during this call, as the open here has to run into
    // that holder.
    Opened o;
    const SPortOpen result = o.Open(path);
    EXPECT_EQ(result.kind, SPortOpen::EInUse);
    EXPECT_EQ(result.error, EBUSY);
    EXPECT_EQ(result.reason, "The port " + path + " is in use by " + PortHolder::ProgramName() +
                                 " (process " + std::to_string(pid) + ").");
}

TEST(PortDriver, APortInUseNamesTheProgramThatHoldsIt) {
    Pty pty;
    {
        // The inner block ends this holder before the same path is opened below, where its
        // exclusive lock would be in the way.
        PortHolder holder(pty.Path(), PortHolder::ELock::EExclusive);
        ASSERT_TRUE(holder.Holding());
        ExpectInUseBy(pty.Path(), holder.Pid());
    }
    // Held by this very program through the kit: named too.
    CSerial first;
    ASSERT_EQ(first.Open(pty.Path()), 0);
    // The program name expected is the same as for the holder process, so the process number tells
    // the two cases apart.
    ExpectInUseBy(pty.Path(), static_cast<int>(::getpid()));
}

TEST(PortDriver, AProgramThatReadsTheRepliesAwayIsNamedWhenAskedNotAtTheOpen) {
    PtyLineEnd line;
    ASSERT_FALSE(line.Path().empty());
    // This holder reads without locking, so the open succeeds beside it.
    PortHolder thief(line.Path(), PortHolder::ELock::EReadAway);
    ASSERT_TRUE(thief.Holding());
    Opened o;
    const SPortOpen result = o.Open(line.Path());
    ASSERT_TRUE(result.Opened()) << result.reason;
    // The rival was there before the open, yet the open does not mention it; RivalsWarning has to
    // be asked.
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(o.driver.RivalsWarning(), "The port " + line.Path() + " is open in " +
                                            PortHolder::ProgramName() + " (process " +
                                            std::to_string(thief.Pid()) +
                                            ") as well, which may take the device's replies.");
}

TEST(PortDriver, TheLinesFarSideInAProcessOfItsOwnIsNoRival) {
    PtyLineEnd line;
    ASSERT_FALSE(line.Path().empty());
    Opened o;
    EXPECT_EQ(o.driver.RivalsWarning(), "") << "nothing opened yet";
    const SPortOpen result = o.Open(line.Path());
    ASSERT_TRUE(result.Opened()) << result.reason;
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(o.driver.RivalsWarning(), "");
}

TEST(PortDriver, NoPermissionGivesTheGroupRemedy) {
    // Root passes over the mode bits, so the open would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a node of mode 000; nothing to see";
    Pty pty;
    ASSERT_EQ(::chmod(pty.Path().c_str(), 0), 0);
    Opened o;
    const SPortOpen result = o.Open(pty.Path());
    EXPECT_EQ(result.kind, SPortOpen::ENoPermission);
    EXPECT_EQ(result.error, EACCES);
    // With a start position of 0, rfind matches at the very beginning or not at all. The text
    // between this opening and the closing advice is left unchecked.
    EXPECT_EQ(result.reason.rfind("You have no permission to open " + pty.Path() + ". ", 0), 0u)
        << result.reason;
    EXPECT_NE(result.reason.find("then log out and in again."), std::string::npos);
}

TEST(PortDriver, TheSimulatorStartsOnceAndRestartsAtANewRateWithItsMemory) {
    Opened o;
    SLineSettings line;
    line.baudRate = 115200;
    // Both names must lead to the simulator, and the second open comes while the port of the first
    // is still in use by the same fixture.
    for (const char* name : {"sim", "Simulator"}) {
        SCOPED_TRACE(name);
        const SPortOpen result = o.Open(name, line);
        ASSERT_TRUE(result.Opened()) << result.reason;
        ASSERT_NE(o.simulator->Simulator(), nullptr);
    }
    // Used up to the change of rate only; after that the simulator is fetched again, since a
    // restart may replace the object.
    CPelionSimulator* first = o.simulator->Simulator();
    const std::string firstPath = first->PortPath();
    CDeviceMemory memory = first->Memory();
    // A changed byte tells this memory from that of a simulator started afresh.
    memory.SetByte(0x00E9, 7);
    first->SetMemory(memory);

    // The same rate: the same simulator.
    ASSERT_TRUE(o.Open("sim", line).Opened());
    EXPECT_EQ(o.simulator->Simulator()->PortPath(), firstPath);

    line.baudRate = 19200;
    ASSERT_TRUE(o.Open("Simulator", line).Opened());
    // Equality with the edited copy shows that the restart at 19200 carried the memory over.
    EXPECT_EQ(o.simulator->Simulator()->Memory().Dump(), memory.Dump());
    EXPECT_EQ(o.driver.StopSimulator(), 0);
    EXPECT_EQ(o.simulator->Simulator(), nullptr);
}

TEST(PortDriver, ASimulatorThatCannotStartSaysWhy) {
    ScratchFolder scratch;
    Opened o;
    SimulatorOptions options;
    options.memoryFile = scratch.File("memory.bin", "not an image");
    // Options have to be set before the open, which is what starts the simulator and reads the
    // memory file.
    o.simulator->SetOptions(options);
    const SPortOpen result = o.Open("sim");
    EXPECT_EQ(result.kind, SPortOpen::ESimulatorFailed);
    EXPECT_EQ(result.reason, "The simulator cannot start with the memory file " +
                                 options.memoryFile + ": not a memory image.");
    EXPECT_EQ(o.simulator->Simulator(), nullptr);
}

}  // namespace

namespace {

// Ten bit times a byte for "#GPRS1#" and the frame, 50 ms and 1 s of pauses
// each, rounded up to a tenth of a second.
TEST(UploadTime, LineTimeAndPausesOfEachFrame) {
    const std::string frame(93, 'x');  // 100 bytes on the line with its command
    struct Row {
        std::vector<std::string> frames;
        int baudRate;
        long milliseconds;
    };
    // Rounding is done once, on the total. For 69 frames, 69000 bit times at 9600 baud take 7187.5
    // ms, and 72450 ms of pauses make 79637.5, rounded up to 79700. Rounding each frame to 1200
    // would give 82800. An empty list costs nothing, not even a pause.
    const Row rows[] = {
        {{}, 9600, 0},
        {{frame}, 9600, 1200},                               // 104.2 ms + 1050 ms
        {{frame}, 115200, 1100},                             // 8.7 ms + 1050 ms
        {{frame, frame}, 110, 20300},                        // 18182 ms + 2100 ms
        {std::vector<std::string>(69, frame), 9600, 79700},  // 7188 ms + 72450 ms
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UploadTime(row.frames, row.baudRate).count(), row.milliseconds)
            << row.frames.size() << " frames at " << row.baudRate;
    }
}

}  // namespace

namespace {

// A device server that confirms other line settings than it was asked for:
// the port opens, with the local adapter's warning in the server's words,
// and the round trip for the replies' waits.
TEST(PortDriver, ADeviceServerThatRunsOtherSettingsIsWarnedOf) {
    // The explicit lengths matter: the answer contains zero bytes, at which a string built from
    // the bare literal would end.
    CFakeServer server([](int client) {
        Send(client, std::string("\xff\xfd\x2c", 3));
        std::string rest;
        if (!ReadSettingCommands(client, rest)) return;
        // 19200 baud, 8 data bits, even parity, one stop bit.
        Send(client, std::string("\xff\xfa\x2c\x65\x00\x00\x4b\x00\xff\xf0"
                                 "\xff\xfa\x2c\x66\x08\xff\xf0\xff\xfa\x2c\x67\x03\xff\xf0"
                                 "\xff\xfa\x2c\x68\x01\xff\xf0",
                                 31));
        // Waits until the client sends something more or hangs up, so the handler does not return
        // while the test is still looking at the open port.
        char byte;
        ::recv(client, &byte, 1, 0);
    });
    Opened o;
    const SPortOpen result = o.Open(server.Name(true));
    ASSERT_TRUE(result.Opened()) << result.reason;
    EXPECT_TRUE(o.port.IsOpen());
    // The warning names the server without the prefix that marks the kind of port.
    const std::string place = server.Name(true).substr(port_names::kRfc2217Prefix.size());
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{"The server " + place +
                                       " does not run what was asked: it runs 19200 baud instead "
                                       "of 9600, Even parity instead of No parity."});
    // Even a server on the same machine must yield a delay above zero.
    // CReplyTimer::SetNetworkDelay takes such a delay and lengthens its waits by it.
    EXPECT_GT(result.networkDelay.count(), 0);
    // Hanging up ends the wait in the server's recv.
    o.port.Close();
}

}  // namespace
