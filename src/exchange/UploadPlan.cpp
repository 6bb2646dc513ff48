#include "UploadPlan.h"

#include "FrameChanges.h"
#include "MemoryMap.h"
#include "Pauses.h"
#include "Protocol.h"
#include "ReplyTimer.h"
#include "SettingsTable.h"

namespace upload_plan {

profile::Parsed Whole(const CPelionMode& record) {
    profile::Parsed parsed;
    parsed.record = record;
    for (const settings::Setting& setting : settings::kSettings)
        parsed.given.emplace_back(setting.key);
    return parsed;
}

std::string SPlan::Summary() const {
    return std::to_string(sending.size()) + " of the " + std::to_string(frames.size()) +
           " frames, in about " + SecondsText(time);
}

std::string ShortDumpRefusal(const CPelionMode& record, std::string_view then) {
    if (record.m_dumpMissing == 0) return {};
    const std::size_t came = DumpLayout::kSize - std::min(record.m_dumpMissing, DumpLayout::kSize);
    return "made from a short dump: only " + std::to_string(came) + " of the " +
           std::to_string(DumpLayout::kSize) + " settings bytes came" + std::string(then) +
           "; download again, or remove \"" + profile::kShortDumpKey +
           "\" after checking every field by hand";
}

std::string RefusedBaseRefusal(const std::vector<profile::Problem>& refused, bool changesOnly) {
    return "the device holds values the field checks refuse, so it may not have been read "
           "right (" +
           profile::ProblemsText(refused, profile::EProblemsLayout::EInline) + "); " +
           (changesOnly ? "upload without changes only, giving those settings"
                        : "give those settings in the profile");
}

CPelionMode Filled(const profile::Parsed& wanted, const CPelionMode& device) {
    return profile::Fill(wanted, device);
}

std::vector<std::string> FramesOf(const CPelionMode& record) {
    return record.EncodeFrames();
}

profile::Comparison Compare(std::string_view deviceSettings, const CPelionMode& wanted,
                            const phone_book::Names& names) {
    return profile::CompareUpload(deviceSettings, wanted, names);
}

std::string SettingsOf(const CPelionMode& record) { return profile::SettingsOf(record); }

SPlan Plan(const SAsk& ask, const std::optional<std::string>& known,
           const std::optional<SRead>& read) {
    SPlan plan;
    plan.record = ask.wanted.record;
    if (std::string refusal = ShortDumpRefusal(plan.record, ", nothing was sent");
        !refusal.empty()) {
        plan.refusal = std::move(refusal);
        return plan;
    }
    const bool partial = !ask.wanted.Missing().empty();
    // What the device holds is read before anything is written: the base of
    // a changes-only upload and of the settings a profile leaves out, and the
    // backup to restore from. Without all of it nothing is written.
    if ((ask.changesOnly || ask.backup || partial) && !known) {
        if (!read) {
            plan.step = EStep::EReadFirst;
            return plan;
        }
        plan.refusal = read->gotRecord ? kReadShort : kReadFailed;
        // Only the backup needed the device: the user may go without it.
        plan.readFailed = !ask.changesOnly && !partial;
        return plan;
    }
    if (known) {
        // Values the field checks refuse may be a shifted or noisy read (a
        // line that echoes): nothing is filled from them, and they are no
        // base to leave frames out on.
        const CPelionMode device = profile::DecodeSettings(*known);
        const std::vector<profile::Problem> refused =
            ask.changesOnly ? profile::RefusedValues(device)
            : partial       ? profile::FillRefused(ask.wanted, device)
                            : std::vector<profile::Problem>();
        if (!refused.empty()) {
            plan.refusal = RefusedBaseRefusal(refused, ask.changesOnly);
            plan.refused = refused;
            return plan;
        }
    }
    if (partial) plan.record = Filled(ask.wanted, profile::DecodeSettings(*known));
    plan.frames = FramesOf(plan.record);
    plan.changesOnly = ask.changesOnly && known.has_value();
    if (plan.changesOnly) {
        for (std::size_t index : ChangedFrames(plan.frames, *known))
            plan.sending.push_back(plan.frames[index]);
    } else {
        plan.sending = plan.frames;
    }
    if (known) plan.changes = Compare(*known, plan.record, ask.names);
    plan.time = UploadTime(plan.sending, ask.baudRate);
    plan.step = EStep::ESend;
    return plan;
}

}  // namespace upload_plan

std::chrono::milliseconds UploadTime(const std::vector<std::string>& frames, int baudRate) {
    long long bytes = 0;
    for (const std::string& frame : frames) {
        bytes += static_cast<long long>(protocol::kWrite.size() + frame.size());
    }
    const long long lineTime = LineTime(bytes, baudRate);
    const auto pauses = static_cast<long long>(frames.size()) * (kCommandPause + kFramePause);
    // Tenths of a second are as much as anyone plans by.
    const auto tenths = std::chrono::ceil<std::chrono::duration<long long, std::deci>>(
        std::chrono::milliseconds(lineTime) + pauses);
    return std::chrono::duration_cast<std::chrono::milliseconds>(tenths);
}

std::string FramesSummary(const std::vector<std::string>& sending, std::size_t frameCount,
                          int baudRate) {
    return std::to_string(sending.size()) + " of the " + std::to_string(frameCount) +
           " frames, in about " + SecondsText(UploadTime(sending, baudRate));
}
