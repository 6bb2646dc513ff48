#pragma once
// A device link's listener that ignores everything: for a dialog shown where
// no exchange runs.

#include <string>

#include "DeviceLink.h"

class CQuietLinkListener : public IDeviceLinkListener {
public:
    void OnBusy(bool) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnNotice(const SNotice&) override {}
    void OnLearning(bool, bool) override {}
    void OnRecord(const CPelionMode&, std::size_t) override {}
    void OnPortLost() override {}
    void OnBackupFailed(const std::string&) override {}
};
