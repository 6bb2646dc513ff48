/*
 * Builds the user's data path from the environment, preferring XDG_DATA_HOME over HOME.
 */
#include "DataFolder.h"

#include <cstdlib>

namespace files {
namespace {

std::string Absolute(const char* variable) {
    const char* value = std::getenv(variable);
    // A relative or empty value counts as unset, so the fallback applies.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

}  // namespace

std::string DataFolder() {
    std::string base = Absolute("XDG_DATA_HOME");
    if (base.empty()) {
        base = Absolute("HOME");
        if (base.empty()) return {};
        base += "/.local/share";
    }
    return base + "/Torvane";
}

}  // namespace files
