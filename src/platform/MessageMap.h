#pragma once
// Message maps: a static table per dialog class of (notification, control
// number, handler), chained to the base class's table. Handlers run on the
// user-interface thread only.
//
//   const MessageMap CMyDlg::s_messageMap{&CDialog::s_messageMap, kEntries};
//   with entries built by OnClicked<&CMyDlg::OnGo>(IDC_GO) and friends.

#include <cstdint>
#include <span>

class CWnd;

enum class Notify {
    Clicked,     // push button or check box clicked
    KillFocus,   // the control lost the input focus
    Change,      // an edit's text changed
    Registered,  // a message whose number is registered by name
    SysCommand,  // a command of the system menu
    Close,       // the window's close request
    EndEdit,     // a list's cell was edited in place (wParam row, lParam column)
};

struct MessageArgs {
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

using MessageHandler = std::intptr_t (*)(CWnd& window, const MessageArgs& args);

struct MessageMapEntry {
    Notify notify;
    int id;                    // control number; 0 where none applies
    unsigned (*registered)();  // the message number, for Notify::Registered
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageMapEntry> entries;
};

namespace msgmap {

template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto Method>
std::intptr_t CallPlain(CWnd& window, const MessageArgs&) {
    using C = typename MemberOf<decltype(Method)>::Class;
    (static_cast<C&>(window).*Method)();
    return 0;
}

template <auto Method>
std::intptr_t CallMessage(CWnd& window, const MessageArgs& args) {
    using C = typename MemberOf<decltype(Method)>::Class;
    return (static_cast<C&>(window).*Method)(args.wParam, args.lParam);
}

template <auto Method>
std::intptr_t CallSysCommand(CWnd& window, const MessageArgs& args) {
    using C = typename MemberOf<decltype(Method)>::Class;
    (static_cast<C&>(window).*Method)(static_cast<unsigned>(args.wParam), args.lParam);
    return 0;
}

// void Handler()
template <auto Method>
constexpr MessageMapEntry OnClicked(int id) {
    return {Notify::Clicked, id, nullptr, &CallPlain<Method>};
}
template <auto Method>
constexpr MessageMapEntry OnKillFocus(int id) {
    return {Notify::KillFocus, id, nullptr, &CallPlain<Method>};
}
template <auto Method>
constexpr MessageMapEntry OnChange(int id) {
    return {Notify::Change, id, nullptr, &CallPlain<Method>};
}
template <auto Method>
constexpr MessageMapEntry OnClose() {
    return {Notify::Close, 0, nullptr, &CallPlain<Method>};
}
// std::intptr_t Handler(std::uintptr_t row, std::intptr_t column)
template <auto Method>
constexpr MessageMapEntry OnEndEdit(int id) {
    return {Notify::EndEdit, id, nullptr, &CallMessage<Method>};
}
// void Handler(unsigned command, std::intptr_t lParam)
template <auto Method>
constexpr MessageMapEntry OnSysCommand() {
    return {Notify::SysCommand, 0, nullptr, &CallSysCommand<Method>};
}
// std::intptr_t Handler(std::uintptr_t wParam, std::intptr_t lParam)
template <auto Method>
constexpr MessageMapEntry OnRegistered(unsigned (*message)()) {
    return {Notify::Registered, 0, message, &CallMessage<Method>};
}

}  // namespace msgmap
