/*
 * Keeps a copy of the device's settings so that an upload can leave out unchanged frames; an empty
 * copy means unknown, and then all frames go. PlanUpload picks the frames and stores them through
 * Sending, and UploadEnded later applies the part that was taken or drops the copy.
 */
#include "DeviceKnowledge.h"

#include <algorithm>

#include <utility>

#include "FrameChanges.h"
#include "MemoryMap.h"

void CDeviceKnowledge::Downloaded(std::string_view dump, std::size_t settingsArrived) {
    // A short reply is no base for leaving frames out.
    if (settingsArrived >= DumpLayout::kSize && dump.size() >= DumpLayout::kSize) {
        // Cut to the settings size, as a dump may be longer.
        m_settings = std::string(dump.substr(0, DumpLayout::kSize));
    } else {
        m_settings.reset();
    }
}

void CDeviceKnowledge::Forget() { m_settings.reset(); }

std::vector<std::string> CDeviceKnowledge::ChangedFrames(
    const std::vector<std::string>& frames) const {
    if (!m_settings) return frames;
    std::vector<std::string> changed;
    // The leading :: is needed, since the member of the same name hides the free function.
    for (std::size_t index : ::ChangedFrames(frames, *m_settings)) changed.push_back(frames[index]);
    return changed;
}

std::vector<std::string> CDeviceKnowledge::PlanUpload(std::vector<std::string> frames) {
    // The exchange stands first so that the request is used up even when nothing is known;
    // swapped, it would linger for the next plan.
    const bool changesOnly = std::exchange(m_changesOnlyRequested, false) && m_settings;
    // Counted before the list shrinks.
    const std::size_t encoded = frames.size();
    if (changesOnly) frames = ChangedFrames(frames);
    Sending(frames, encoded, changesOnly);
    return frames;
}

void CDeviceKnowledge::Sending(std::vector<std::string> sending, std::size_t encoded,
                               bool changesOnly) {
    m_changesOnly = changesOnly;
    m_encoded = encoded;
    m_sending = std::move(sending);
}

SUploadResult CDeviceKnowledge::UploadEnded(const SUploadOutcome& outcome) {
    SUploadResult result;
    result.changesOnly = std::exchange(m_changesOnly, false);
    result.framesSent = static_cast<std::size_t>(std::max(outcome.framesSent, 0));
    result.framesPlanned = m_sending.size();
    result.framesEncoded = m_encoded;
    result.whole =
        outcome.kind == SUploadOutcome::EComplete && result.framesSent == m_sending.size();
    // The frames the device surely holds: all that were sent, except one it
    // refused. What it did with the refused one is not known, so it is
    // taken as unwritten: a changes-only upload sends it again.
    std::optional<std::size_t> taken;
    switch (outcome.kind) {
        case SUploadOutcome::EComplete:
        case SUploadOutcome::EStopped:
            taken = result.framesSent;
            break;
        case SUploadOutcome::ERefused:
            // Refused frames count from 1: a refusal of frame 4 means 3 were taken.
            taken = static_cast<std::size_t>(std::max(outcome.refusedFrame - 1, 0));
            break;
        case SUploadOutcome::ERunning:
        case SUploadOutcome::ELost:
        case SUploadOutcome::ENotOpen:
            break;
    }
    // More frames taken than planned fits no plan, so the copy is dropped too.
    if (!taken || *taken > m_sending.size()) {
        m_settings.reset();
    } else if (m_settings) {
        m_sending.resize(*taken);
        m_settings = ApplyFramesToDump(std::move(*m_settings), m_sending);
    }
    m_sending.clear();
    return result;
}

// Leaves a pending changes-only request in place.
void CDeviceKnowledge::UploadBrokenOff() {
    m_settings.reset();
    m_sending.clear();
    m_changesOnly = false;
}
