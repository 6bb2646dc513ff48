#pragma once
// The built-in simulator as the port driver sees it. The programs that offer
// it hand the driver one; the engine itself knows no simulated device.

#include <string>

class IBuiltInDevice {
public:
    struct SStart {
        long error = 0;
        // The line to open, once started.
        std::string path;
        // Why not, for a person, when error is set.
        std::string reason;
    };

    virtual ~IBuiltInDevice() = default;

    // Starts it on a line of its own at this rate; running at another rate,
    // or finished, it starts anew with its memory carried over.
    virtual SStart Start(int baudRate) = 0;
    // Stops it (saving its memory file); 0 or the save's error code.
    virtual long Stop() = 0;
};
