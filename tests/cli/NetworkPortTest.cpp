// torvane-cli through a real ser2net on the loopback, one raw and one RFC 2217
// port, each bridging a simulated device's terminal: the exchanges work as on
// a local port, the device receives exactly the bytes it would there, and
// each fault of the network is told as such.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Cli.h"
#include "DeviceImages.h"
#include "MemoryMap.h"
#include "Occurrences.h"
#include "PelionSimulator.h"
#include "Profile.h"
#include "ReferenceRecord.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "Ser2net.h"

namespace {

using namespace std::chrono_literals;

struct Result {
    int code;
    std::string out;
    std::string err;
};

// A client that holds a port of the server, as another office would.
class CClient {
public:
    explicit CClient(int port) {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        m_connected =
            ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~CClient() { ::close(m_socket); }
    bool Connected() const { return m_connected; }

private:
    int m_socket = -1;
    bool m_connected = false;
};

class NetworkPortTest : public ::testing::Test {
protected:
    static constexpr std::size_t kRaw = 0;
    static constexpr std::size_t kTelnet = 1;

    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            SimulatorOptions options;
            options.baudRate = 115200;
            options.learnDelay = 0ms;
            m_devices.push_back(std::make_unique<CPelionSimulator>(options));
            ASSERT_EQ(m_devices.back()->Start(), 0);
            m_devices.back()->SetMemory(AfterUpload(ReferenceRecord()));
        }
        StartServer();
        m_environment.pauseLength = [](std::chrono::milliseconds nominal) { return nominal / 20; };
        m_environment.replyGap = 300ms;
    }

    void StartServer() {
        m_server.reset();
        m_server = std::make_unique<CSer2net>(
            m_scratch.Path().string(),
            std::vector<CSer2net::SLine>{
                {m_devices[kRaw]->PortPath(), CSer2net::EKind::ERaw},
                {m_devices[kTelnet]->PortPath(), CSer2net::EKind::ERfc2217}});
        ASSERT_TRUE(m_server->Start()) << "ser2net did not start; see " << m_scratch.Path();
    }

    std::string Name(std::size_t line) const { return m_server->Line(line).Name(); }
    CPelionSimulator& Device(std::size_t line) { return *m_devices[line]; }

    Result Run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int code = cli::Run(args, out, err, m_environment);
        return {code, out.str(), err.str()};
    }
    std::string ProfileFile(const std::string& name, const CPelionMode& record) {
        return m_scratch.File(name, profile::Write(record));
    }

    ScratchFolder m_scratch;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", (m_scratch / "data")};
    std::vector<std::unique_ptr<CPelionSimulator>> m_devices;
    std::unique_ptr<CSer2net> m_server;
    cli::Environment m_environment;
};

TEST_F(NetworkPortTest, DownloadOverEachRoadSendsTheDeviceOnlyItsCommand) {
    // A 255 in the reply, which telnet doubles on the way: it arrives once.
    CDeviceMemory memory = AfterUpload(ReferenceRecord());
    // Past the last setting the parser reads: nothing checks it.
    memory.SetByte(0x00E0, 0xFF);
    for (std::size_t line : {kRaw, kTelnet}) {
        SCOPED_TRACE(Name(line));
        Device(line).SetMemory(memory);
        const Result down = Run({"download", "--port", Name(line), "--baud", "115200", "--raw",
                                 m_scratch / "r.bin", "-o", m_scratch / "d.json"});
        ASSERT_EQ(down.code, cli::kExitOk) << down.err;
        EXPECT_EQ(down.err, "");
        EXPECT_EQ(profile::ReadFile(m_scratch / "r.bin"), "#GPRS2#" + memory.Dump() + "END");
        EXPECT_NE(memory.Dump().find('\xff'), std::string::npos);
        // No negotiation, no doubled byte: what a local port would carry.
        EXPECT_EQ(Device(line).Received(), "#GPRS2#");
    }
}

TEST_F(NetworkPortTest, AFullUploadCarriesEveryFrameByteForByte) {
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[3] = u"5550999";
    Device(kTelnet).SetMemory(CDeviceMemory{});
    const Result up = Run({"upload", ProfileFile("p.json", edited), "--port", Name(kTelnet),
                           "--baud", "115200", "--no-backup"});
    ASSERT_EQ(up.code, cli::kExitOk) << up.err;
    EXPECT_EQ(up.out, "sent 69 of 69 frames\n");
    const std::vector<std::string> editedFrames = edited.EncodeFrames();
    EXPECT_EQ(Device(kTelnet).Frames(), editedFrames);
    EXPECT_EQ(Occurrences(Device(kTelnet).Received(), "#GPRS1#"), 69u);
    EXPECT_EQ(Device(kTelnet).Memory().Dump(), AfterUpload(edited).Dump());
}

TEST_F(NetworkPortTest, ChangesOnlyWithVerifyOnSeveralRemotePortsAtOnce) {
    CPelionMode edited = ReferenceRecord();
    edited.m_guests[61] = u"5550061";
    const Result up =
        Run({"upload", ProfileFile("e.json", edited), "--port", Name(kRaw), "--port", Name(kTelnet),
             "--baud", "115200", "--changes-only", "--verify", "--json"});
    ASSERT_EQ(up.code, cli::kExitOk) << up.err << up.out;
    const nlohmann::json report = nlohmann::json::parse(up.out);
    ASSERT_EQ(report.at("ports").size(), 2u);
    const std::vector<std::string> editedFrames = edited.EncodeFrames();
    for (std::size_t line : {kRaw, kTelnet}) {
        const nlohmann::json& row = report.at("ports")[line];
        EXPECT_EQ(row.at("port"), Name(line));
        EXPECT_EQ(row.at("outcome"), "done") << row.dump();
        EXPECT_EQ(Device(line).Received(), "#GPRS2##GPRS1#" + editedFrames[20] + "#GPRS2#");
    }
}

TEST_F(NetworkPortTest, LearningAnswersOverTheNetwork) {
    const Result learned = Run({"learn", "--port", Name(kRaw), "--baud", "115200"});
    EXPECT_EQ(learned.code, cli::kExitOk) << learned.err;
    EXPECT_EQ(Device(kRaw).Received(), "#LEARN#");
}

TEST_F(NetworkPortTest, TheServerSetsTheLineAsAsked) {
    // ser2net sets the terminal behind it to what RFC 2217 asked, and says
    // so: no warning.
    const Result down =
        Run({"download", "--port", Name(kTelnet), "--baud", "19200", "--parity", "Even"});
    ASSERT_EQ(down.code, cli::kExitOk) << down.err;
    EXPECT_EQ(down.err.find("warning"), std::string::npos) << down.err;
}

// Each fault in one sentence with the port error's code, and nothing on the
// device's line.
TEST_F(NetworkPortTest, NetworkFaultsAreToldAsSuchAndSendNothing) {
    const CClient other(m_server->Line(kRaw).port);
    ASSERT_TRUE(other.Connected());
    const std::string raw = "127.0.0.1:" + std::to_string(m_server->Line(kRaw).port);
    const std::string telnet = "127.0.0.1:" + std::to_string(m_server->Line(kTelnet).port);
    const std::string closed = "127.0.0.1:" + std::to_string(CSer2net::FreePort());
    struct Row {
        std::string port;
        std::string sentence;
    };
    // The held port is the raw one; the others reach the telnet one's device.
    const Row rows[] = {
        {"tcp://no-such-host..invalid:4001",
         "The host no-such-host..invalid cannot be found: Name or service not known."},
        {"tcp://" + closed,
         "The server " + closed + " refused the connection: nothing listens there."},
        {"tcp://" + raw,
         "The server " + raw +
             " holds its line for another client: it said \"Port already in use\"."},
        {"tcp://" + telnet,
         "The server " + telnet + " speaks telnet: it is rfc2217://" + telnet + "."},
        {"rfc2217://127.0.0.1",
         "The port name rfc2217://127.0.0.1 needs a host and a port number, as in "
         "rfc2217://HOST:PORT."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        const Result down = Run({"download", "--port", row.port});
        EXPECT_EQ(down.code, cli::kExitPort);
        EXPECT_EQ(down.err, "torvane-cli: " + row.port + ": " + row.sentence + "\n");
    }
    EXPECT_EQ(Device(kTelnet).Received(), "");
}

TEST_F(NetworkPortTest, ATelnetPortHeldForAnotherClientIsToldAsSuch) {
    // ser2net negotiates with the second client, then turns it away.
    const CClient other(m_server->Line(kTelnet).port);
    ASSERT_TRUE(other.Connected());
    const std::string telnet = "127.0.0.1:" + std::to_string(m_server->Line(kTelnet).port);
    const Result down = Run({"download", "--port", Name(kTelnet)});
    EXPECT_EQ(down.code, cli::kExitPort);
    EXPECT_EQ(down.err,
              "torvane-cli: " + Name(kTelnet) + ": The server " + telnet +
                  " holds its line for another client: it said \"Port already in use\".\n");
}

TEST_F(NetworkPortTest, Rfc2217OnARawPortSendsNoNegotiation) {
    const std::string raw = "127.0.0.1:" + std::to_string(m_server->Line(kRaw).port);
    const Result down = Run({"download", "--port", "rfc2217://" + raw});
    EXPECT_EQ(down.code, cli::kExitPort);
    EXPECT_EQ(down.err, "torvane-cli: rfc2217://" + raw + ": The server " + raw +
                            " does not speak telnet: it is a raw port, tcp://" + raw + ".\n");
    EXPECT_EQ(Device(kRaw).Received(), "");
}

TEST_F(NetworkPortTest, AStalledServerIsNoAnswer) {
    m_server->Pause();
    const Result down = Run({"download", "--port", Name(kRaw), "--timeout", "0.5"});
    m_server->Resume();
    EXPECT_EQ(down.code, cli::kExitNoAnswer) << down.err;
    EXPECT_NE(down.err.find("no answer"), std::string::npos) << down.err;
}

TEST_F(NetworkPortTest, ADropMidUploadIsALostPortAndChangesOnlyFinishesTheJob) {
    CPelionMode edited = ReferenceRecord();
    for (int i = 0; i < 250; ++i)
        edited.m_guests[i] = CString::FromUtf8("6" + std::to_string(100000 + i));
    const std::string file = ProfileFile("many.json", edited);
    const std::string name = Name(kTelnet);
    auto upload = std::async(std::launch::async, [&] {
        return Run({"upload", file, "--port", name, "--baud", "115200", "--no-backup"});
    });
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (Device(kTelnet).Frames().size() < 5 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    m_server->Stop();
    const Result cut = upload.get();
    EXPECT_EQ(cut.code, cli::kExitPort) << cut.err;
    const std::string place = name.substr(std::string("rfc2217://").size());
    EXPECT_NE(cut.err.find("torvane-cli: " + name + ": the server " + place +
                           " closed the connection after "),
              std::string::npos)
        << cut.err;
    EXPECT_TRUE(cut.err.ends_with(" frames; try again\n")) << cut.err;
    const std::size_t sent = Device(kTelnet).Frames().size();
    EXPECT_GE(sent, 5u);
    EXPECT_LT(sent, 69u);

    StartServer();
    const Result rest = Run({"upload", file, "--port", Name(kTelnet), "--baud", "115200",
                             "--changes-only", "--verify", "--no-backup"});
    ASSERT_EQ(rest.code, cli::kExitOk) << rest.err;
    EXPECT_NE(rest.out.find("the device holds the profile\n"), std::string::npos) << rest.out;
    EXPECT_EQ(Device(kTelnet).Memory().Dump(), AfterUpload(edited).Dump());
}

}  // namespace

namespace {

TEST_F(NetworkPortTest, DoctorConnectsNegotiatesAndTimesTheRoundTrip) {
    const Result telnet = Run({"doctor", "--port", Name(kTelnet)});
    EXPECT_EQ(telnet.code, cli::kExitOk) << telnet.out;
    const std::string place = Name(kTelnet).substr(std::string("rfc2217://").size());
    EXPECT_TRUE(telnet.out.starts_with("ok: " + Name(kTelnet) + ": connected to " + place + " in "))
        << telnet.out;
    EXPECT_NE(telnet.out.find(" ms; the server set the line in "), std::string::npos) << telnet.out;
    EXPECT_TRUE(telnet.out.ends_with(" ms; can be used\n")) << telnet.out;

    const Result raw = Run({"doctor", "--port", Name(kRaw)});
    EXPECT_EQ(raw.code, cli::kExitOk) << raw.out;
    EXPECT_NE(raw.out.find("the server keeps the line settings of its configuration"),
              std::string::npos)
        << raw.out;

    const Result wrong = Run({"doctor", "--port", "tcp://" + place});
    EXPECT_EQ(wrong.code, cli::kExitNoUsablePort);
    EXPECT_EQ(wrong.out, "problem: tcp://" + place + ": The server " + place +
                             " speaks telnet: it is rfc2217://" + place + "\n");
    // The doctor's look sends the devices nothing.
    EXPECT_EQ(Device(kRaw).Received(), "");
    EXPECT_EQ(Device(kTelnet).Received(), "");
}

}  // namespace
