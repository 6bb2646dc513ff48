#pragma once
// The command line's face of one device link: it lets the link own the
// port, awaits each exchange on the calling thread, and words what happened
// on err, with its progress while err is a terminal.
//
// Thread contract: one thread uses the object; a stop request may come from
// any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "BuiltInSimulator.h"
#include "Cli.h"
#include "Comparison.h"
#include "DeviceLink.h"
#include "PortDriver.h"

namespace cli {

// What a port's exchanges open: the port by the user's name, its line
// settings, the trace and the time-outs.
struct SLinkSettings {
    std::string port;
    SLineSettings line;
    std::string simulatorMemory;
    std::string traceFile;
    // How long a reply may take to begin, and learning its answer.
    std::chrono::milliseconds timeout{SReplyTimes{}.answer};
    std::chrono::milliseconds learnTimeout{SReplyTimes{}.learning};
    bool quiet = false;
    bool keepBackups = true;
};

// How a port's command ended when it failed, for the report's table.
struct SFailure {
    enum EKind {
        ENone,
        EPortError,  // detail: the reason
        ENoAnswer,
        EBrokenReply,  // a reply without its end
        ERefused,      // detail: "at frame 5 of 69"
        ELost,         // detail: " after 3 of 69" when an upload broke off
        EStopped,      // detail: where
    };
    EKind kind = ENone;
    std::string detail;
};
// "refused at frame 5 of 69", "lost", "no answer", ...; empty for ENone.
std::string FailureWords(const SFailure& failure);

// An upload's frames, counted one way everywhere: those of this upload (a
// changes-only one sends fewer) and how many the device's memory takes.
struct SUploadFrames {
    // Put on the line; a refused frame is counted, it was sent.
    int sent = 0;
    // Unknown until the upload is planned.
    std::optional<int> total;
    std::optional<int> device;
};
// "sent 2 of 2 frames (of the device's 69)"; the device's count only where
// it differs.
std::string SentWords(const SUploadFrames& frames);

// What a port's command did, for the report: values, not sentences.
struct SPortResults {
    std::optional<SUploadFrames> frames;                  // uploads only
    std::optional<std::vector<profile::Change>> changes;  // when compared with the device
    // The files written for the port; empty: none.
    std::string profile;
    std::string raw;
    std::string trace;
    std::vector<std::string> backups;
};

// How learning's answer is printed: "learned", "failed" or "no result".
const char* LearnWords(ELearnOutcome outcome);

class CPortExchange : private IDeviceLinkListener {
public:
    CPortExchange(SLinkSettings settings, const Environment& environment, std::ostream& err);
    ~CPortExchange() override;
    CPortExchange(const CPortExchange&) = delete;
    CPortExchange& operator=(const CPortExchange&) = delete;

    // Each returns an exit code and has said what went wrong on err.
    int Open();
    // The reply as it came off the line, and what it decodes to; keep: a
    // backup of it is kept unless the settings keep none; beforeUpload: it
    // is the read the upload's plan is made on.
    int Download(std::string& reply, CPelionMode& record, std::size_t& settingsArrived, bool keep,
                 bool beforeUpload = false);
    // The plan of an upload on what the link knows of the device.
    upload_plan::SPlan PlanUpload(const upload_plan::SAsk& ask) const {
        return m_link.PlanUpload(ask);
    }
    // Sends the plan's frames.
    int Upload(const upload_plan::SPlan& plan);
    int Learn(ELearnOutcome& outcome);

    // The port as the user knows it.
    const std::string& PortName() const { return m_settings.port; }
    // How the last failed exchange ended; ENone when none failed.
    const SFailure& Failure() const { return m_failure; }
    // The command wrote nothing to the device, and has said so.
    void MarkNothingSent() { m_nothingSent = true; }
    bool NothingSent() const { return m_nothingSent; }
    // Whether the last upload put no byte on the line.
    bool UploadWroteNothing() const { return m_link.UploadWroteNothing(); }
    // Progress goes to sink, without the port's name, instead of to err;
    // lasting: a state to show at once, such as a wait, not a count.
    void ShowProgressOn(std::function<void(const std::string& text, bool lasting)> sink);
    SPortResults& Results() { return m_results; }
    // Closes the port and writes the trace, once; the destructor does it
    // when nobody did. The results then name the trace and the backups.
    void Finish();
    // The trace was asked for and could not be written (Finish said why).
    bool TraceFailed() const { return m_traceFailed; }

private:
    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int position) override;
    void OnNotice(const SNotice&) override {}
    void OnLearning(bool, bool) override {}
    void OnRecord(const CPelionMode& record, std::size_t settingsArrived) override;
    void OnPortLost() override {}
    void OnBackupFailed(const std::string& text) override;

    // A device that did not answer: names who else holds the port.
    void WarnOfRivals();
    int Lost();
    int Stopped(const std::string& where);
    int Failed(SFailure::EKind kind, std::string detail, int code);
    int AwaitDownload(std::string& reply, CPelionMode& record, std::size_t& settingsArrived,
                      bool beforeUpload);
    // On a terminal: the wait that shows nothing else, and how long it may be.
    void Awaiting(const std::string& what, std::chrono::milliseconds timeout);
    void Progress(const std::string& text);
    void EndProgress();
    void WriteTrace();

    SLinkSettings m_settings;
    const Environment& m_environment;
    std::ostream& m_err;
    CDeviceLink m_link;
    // The link's built-in simulator, once the port was first opened.
    CBuiltInSimulator* m_simulator = nullptr;
    bool m_opened = false;
    bool m_progressShown = false;
    bool m_showProgress = false;
    std::function<void(const std::string&, bool)> m_progressSink;
    int m_stopSubscription = -1;
    SFailure m_failure;
    bool m_nothingSent = false;
    int m_frameCount = 0;
    // A download's backup warning waits for the download's own messages.
    bool m_holdWarnings = false;
    std::optional<std::string> m_heldWarning;
    CPelionMode m_record;
    std::size_t m_settingsArrived = 0;
    SPortResults m_results;
    bool m_finished = false;
    bool m_traceFailed = false;
};

}  // namespace cli
