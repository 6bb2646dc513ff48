#pragma once
// CDeviceKnowledge: what the owner knows of the settings the device holds,
// and the changes-only upload planned on it.
//
// The knowledge starts with a whole download; every upload since is applied
// to it as far as the device surely took it: a refused upload up to the
// frame before the refused one, a stopped one up to its last frame. Anything
// that leaves the device's memory uncertain makes it forgotten: a short
// download, an upload that broke off (the device went away), and a port
// that closed (another device may be on it when it opens again).
// Nothing here does I/O.
//
// Thread contract: one owner thread calls every member.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DeviceSession.h"

// What an upload did to the knowledge, for the owner to tell.
struct SUploadResult {
    bool changesOnly = false;
    // Every planned frame was sent and none refused: the device holds them.
    bool whole = false;
    std::size_t framesSent = 0;
    std::size_t framesPlanned = 0;  // the frames given to the session
    std::size_t framesEncoded = 0;  // the frames of the whole record
};

class CDeviceKnowledge {
public:
    // The settings bytes the device holds as far as known, or none.
    const std::optional<std::string>& Settings() const { return m_settings; }
    bool Known() const { return m_settings.has_value(); }

    // A downloaded dump with the settings bytes of it that arrived; only a
    // whole one is a base for leaving frames out.
    void Downloaded(std::string_view dump, std::size_t settingsArrived);
    // The port closed or the device went away.
    void Forget();

    // The frames a changes-only upload would send, in order; all of them
    // when nothing is known.
    std::vector<std::string> ChangedFrames(const std::vector<std::string>& frames) const;
    std::size_t ChangedFrameCount(const std::vector<std::string>& frames) const {
        return ChangedFrames(frames).size();
    }

    // "Upload Changes Only" asks that the next plan leave out what the
    // device holds; Withdraw when its upload did not start after all.
    void RequestChangesOnly() { m_changesOnlyRequested = true; }
    void WithdrawRequest() { m_changesOnlyRequested = false; }

    // The upload's frames, encoded from the whole record, become those it
    // sends: only the changed ones when changes only were asked for and the
    // device's settings are known. Takes the request.
    std::vector<std::string> PlanUpload(std::vector<std::string> frames);
    // An upload of a plan made on this knowledge sends these of the
    // record's `encoded` frames.
    void Sending(std::vector<std::string> sending, std::size_t encoded, bool changesOnly);
    // The upload has ended as the session says: what the device surely took
    // of it is applied to what it holds.
    SUploadResult UploadEnded(const SUploadOutcome& outcome);
    // The upload broke off without an end (the device went away): nothing is
    // known of the device and no outcome will follow.
    void UploadBrokenOff();

private:
    std::optional<std::string> m_settings;
    bool m_changesOnlyRequested = false;
    // The upload under way.
    bool m_changesOnly = false;
    std::vector<std::string> m_sending;
    std::size_t m_encoded = 0;
};
