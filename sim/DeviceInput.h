#pragma once
// What the simulated device makes of the bytes it reads: commands, and after
// "#GPRS1#" a frame, checked part by part as soon as its bytes are in. No
// I/O and no clock: the serving thread feeds it and acts on its events.
//
// Thread contract: one thread per object.

#include <cstddef>
#include <string>
#include <string_view>

struct SDeviceInputEvent {
    enum EKind {
        EDownload,  // "#GPRS2#"
        ELearn,     // "#LEARN#"
        EWrite,     // "#GPRS1#": a frame follows
        EFrame,     // a whole, well-formed frame in `frame`
        ERefused,   // the frame so far in `frame`, and `why` it is refused
    };
    EKind kind = EDownload;
    std::string frame;
    std::string why;
};

class CDeviceInput {
public:
    // Keeps every byte until it has been made sense of.
    void Feed(std::string_view bytes) { m_pending += bytes; }
    // The next event the bytes make, or false when they make none yet.
    // Everything before the earliest command is noise and goes; a part of a
    // command at the end is kept.
    bool Next(SDeviceInputEvent& event);
    // True between "#GPRS1#" and the frame's end or refusal.
    bool InFrame() const { return m_inFrame; }
    // The frame in progress stopped arriving: it is refused as it stands.
    SDeviceInputEvent Expire(std::string why);
    std::size_t Pending() const { return m_pending.size(); }

private:
    bool NextCommand(SDeviceInputEvent& event);
    bool NextFrame(SDeviceInputEvent& event);
    SDeviceInputEvent Refuse(std::size_t listed, std::string why);

    std::string m_pending;
    bool m_inFrame = false;
};
