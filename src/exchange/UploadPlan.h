#pragma once
// The upload plan: everything that decides what an upload sends, asked by
// the window and the command line alike. Whether the device is to be read
// before anything is written, why nothing may be sent (a short dump's mark,
// a read that failed or came back short), the record that goes out with what
// a profile leaves out filled from the device, its frames and the ones sent,
// the settings they change with their names, and the time they take. A face
// shows the answer its own way and hands the plan to its link; it encodes no
// frame and compares no record itself.
//
// Pure functions: any thread.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Comparison.h"
#include "PelionMode.h"
#include "PhoneBook.h"
#include "Profile.h"

namespace upload_plan {

// What a face asks to send.
struct SAsk {
    // The settings, and which of them are given: a profile may leave some
    // out, and the device's own values fill them.
    profile::Parsed wanted;
    // Only the frames that change what the device holds.
    bool changesOnly = false;
    // What the device holds is kept before anything is written over it.
    bool backup = true;
    // The line's rate, for the time it takes.
    int baudRate = 9600;
    // The guests' names, for the changes' lines.
    phone_book::Names names;
};

// Every setting of the record given: the screen, or a whole profile.
profile::Parsed Whole(const CPelionMode& record);

// How the read before writing went, once it was made.
struct SRead {
    bool gotRecord = false;           // a dump came in and was decoded
    std::size_t settingsArrived = 0;  // of DumpLayout::kSize
};

enum class EStep {
    ESend,       // the plan may go to the device as it stands
    EReadFirst,  // read the device, then plan again with what came
    ERefused,    // nothing may be sent: `refusal` says why
};

struct SPlan {
    EStep step = EStep::ERefused;
    // Why nothing may be sent, as a clause for the face's sentence.
    std::string refusal;
    // The values the field checks refuse that `refusal` lists, for a face
    // that words them itself.
    std::vector<profile::Problem> refused;
    // The read before writing failed or came back short (ERefused): the
    // user may still send without a backup, which needs no read.
    bool readFailed = false;
    // What goes to the device: the wanted settings, the device's where
    // they leave some out.
    CPelionMode record;
    std::vector<std::string> frames;   // all of the record's frames, in order
    std::vector<std::string> sending;  // those the upload sends
    bool changesOnly = false;          // sending leaves out what the device holds
    // What the upload changes on the device, setting by setting; none when
    // the device's settings are not known.
    std::optional<profile::Comparison> changes;
    std::chrono::milliseconds time{0};  // sending at the line's rate

    bool MaySend() const { return step == EStep::ESend; }
    // "3 of the 69 frames, in about 3.5 s".
    std::string Summary() const;
};

// The plan of `ask` on what the device is known to hold (its settings
// bytes, from a whole read or as a whole upload since left them; none when
// not known), and the read before writing when one was made for this ask.
SPlan Plan(const SAsk& ask, const std::optional<std::string>& known,
           const std::optional<SRead>& read = std::nullopt);

// A record made from a short dump holds zero bytes where the device's memory
// did not come: sent as it stands, it would erase what it never read. The
// refusal, with its remedy, when the record carries that mark; empty when
// not. `then` goes after what came (", nothing was sent").
std::string ShortDumpRefusal(const CPelionMode& record, std::string_view then);

// Why nothing is sent when the device's values that would fill a profile,
// or be the base of a changes-only upload, are ones the field checks refuse:
// names them and what to do instead.
std::string RefusedBaseRefusal(const std::vector<profile::Problem>& refused, bool changesOnly);

// The wanted settings, the device's own where they leave some out.
CPelionMode Filled(const profile::Parsed& wanted, const CPelionMode& device);

// The frames of a record, in sending order.
std::vector<std::string> FramesOf(const CPelionMode& record);

// What an upload of `wanted` changes on a device holding these settings
// bytes (missing bytes read as zero bytes); guests named from `names`.
profile::Comparison Compare(std::string_view deviceSettings, const CPelionMode& wanted,
                            const phone_book::Names& names = {});

// The settings bytes a device holds once `record` has been written over
// zero bytes: the device side of a comparison with a profile.
std::string SettingsOf(const CPelionMode& record);

// The refusals' clauses, for faces that test which one came.
inline constexpr std::string_view kReadFailed = "the device could not be read first";
inline constexpr std::string_view kReadShort = "the device's settings came back short";

}  // namespace upload_plan

// How long an upload of these frames lasts at this rate: each frame's command
// and the frame on the line, ten bit times a byte, and the pauses after them;
// rounded up to a tenth of a second.
std::chrono::milliseconds UploadTime(const std::vector<std::string>& frames, int baudRate);

// "3 of the 69 frames, in about 3.5 s": what an upload of these frames of
// the record's frameCount sends at this rate.
std::string FramesSummary(const std::vector<std::string>& sending, std::size_t frameCount,
                          int baudRate);
