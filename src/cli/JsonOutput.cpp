/*
 * Turns a profile change into a JSON object and a finished document into text, so that callers
 * build and print their output through one pair of functions.
 */
#include "JsonOutput.h"

namespace cli {

Json ChangeJson(const profile::Change& change) {
    const auto value = [&](const std::string& held) {
        // Any held text but "true", even an empty one, gives false.
        return change.isSwitch ? Json(held == "true") : Json(held);
    };
    Json entry = {{"setting", change.setting},
                  {"key", change.key},
                  {"from", value(change.from)},
                  {"to", value(change.to)}};
    if (!change.fromName.empty()) entry["fromName"] = change.fromName;
    if (!change.toName.empty()) entry["toName"] = change.toName;
    return entry;
}

std::string JsonText(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace cli
