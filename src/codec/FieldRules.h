#pragma once
// What the window's fields accept: the digit counts of the numbers and the
// bounds of the times and values. The window's checks and the profile
// checks both read them from here. Constants only.

namespace field_rules {

struct Digits {
    int min;
    int max;
};

inline constexpr Digits kAdmin{8, 16};
inline constexpr Digits kPassword{5, 5};
inline constexpr Digits kRelayOnTime{5, 5};  // and not zero
inline constexpr Digits kGuest{7, 7};

// Refused from these values on.
inline constexpr long kHourBound = 24;
inline constexpr long kMinuteBound = 60;  // minutes and seconds
inline constexpr long kValueBound = 1000;

}  // namespace field_rules
