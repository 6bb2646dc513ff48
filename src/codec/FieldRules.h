#pragma once
// What the window's fields accept: the digit counts of the numbers and the
// bounds of the times and values. The window's checks and the profile
// checks both read them from here, and the messages that name a rule say it
// in the words of RuleText. Constants and pure functions: any thread.

#include <string>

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

// "exactly 7 digits", "8 to 16 digits".
inline std::string RuleText(Digits digits) {
    if (digits.min == digits.max) return "exactly " + std::to_string(digits.min) + " digits";
    return std::to_string(digits.min) + " to " + std::to_string(digits.max) + " digits";
}

// "0 to 23" for a value refused from 24 on.
inline std::string BoundText(long bound) { return "0 to " + std::to_string(bound - 1); }

// The rule of one setting: its digits, or a bound on its number; a switch
// has none.
struct Rule {
    enum class Kind { kNone, kDigits, kNonzeroDigits, kBelow };
    Kind kind = Kind::kNone;
    Digits digits{};  // kDigits, kNonzeroDigits
    long bound = 0;   // kBelow: refused from this value on
};

constexpr Rule DigitsRule(Digits digits) { return {Rule::Kind::kDigits, digits, 0}; }
// Zero refused, and so an empty field too.
constexpr Rule NonzeroDigitsRule(Digits digits) { return {Rule::Kind::kNonzeroDigits, digits, 0}; }
constexpr Rule BelowRule(long bound) { return {Rule::Kind::kBelow, {}, bound}; }

// The characters a field of this rule takes; 0 for any number of them.
constexpr int MaxCharacters(const Rule& rule) {
    return rule.kind == Rule::Kind::kDigits || rule.kind == Rule::Kind::kNonzeroDigits
               ? rule.digits.max
               : 0;
}

// The rule as the window describes the field: "8 to 16 digits", "exactly 5
// digits, not zero", "0 to 23"; empty for none.
inline std::string RuleText(const Rule& rule) {
    switch (rule.kind) {
        case Rule::Kind::kDigits:
            return RuleText(rule.digits);
        case Rule::Kind::kNonzeroDigits:
            return RuleText(rule.digits) + ", not zero";
        case Rule::Kind::kBelow:
            return BoundText(rule.bound);
        case Rule::Kind::kNone:
            break;
    }
    return {};
}

}  // namespace field_rules
