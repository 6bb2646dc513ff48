// The simulated device's input parser on any bytes, fed in pieces of the
// fuzzer's choosing: it keeps at most a command's worth of noise, every
// frame it passes parses, and every refusal is of a frame.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DeviceInput.h"
#include "DeviceMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    CDeviceInput device;
    bool framePending = false;
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeIntegralInRange<int>(0, 15) == 0 && device.InFrame()) {
            const SDeviceInputEvent expired = device.Expire("late");
            if (expired.kind != SDeviceInputEvent::ERefused || device.InFrame()) std::abort();
            framePending = false;
            continue;
        }
        device.Feed(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 64)));
        SDeviceInputEvent event;
        while (device.Next(event)) {
            switch (event.kind) {
                case SDeviceInputEvent::EWrite:
                    if (!device.InFrame()) std::abort();
                    framePending = true;
                    break;
                case SDeviceInputEvent::EFrame:
                    if (!framePending || !CDeviceMemory::ParseFrame(event.frame)) std::abort();
                    framePending = false;
                    break;
                case SDeviceInputEvent::ERefused:
                    if (!framePending || event.why.empty()) std::abort();
                    framePending = false;
                    break;
                case SDeviceInputEvent::EDownload:
                case SDeviceInputEvent::ELearn:
                    if (framePending) std::abort();
                    break;
            }
        }
        // Outside a frame only a part of a command can be waiting.
        if (!device.InFrame() && device.Pending() >= 7) std::abort();
    }
    return 0;
}
