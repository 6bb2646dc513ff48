#pragma once
// What the serial kit posts its notifications to: a window of the dialog
// framework, or a test's own receiver. PostMessage is called on the kit's
// listener thread and must only queue the message, never block on the
// receiver's thread.

#include <cstdint>
#include <string_view>

class CMessageTarget {
public:
    virtual void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

protected:
    ~CMessageTarget() = default;
};

// A process-wide message number for a name, the same for every caller that
// asks with the same name (numbers from 0xC000 up). Thread-safe.
unsigned RegisterWindowMessage(std::string_view name);
