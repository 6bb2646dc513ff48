#pragma once
// What the --json outputs share: a change as values, and the text of a
// document. Their shapes are described by the schemas installed with the
// package; a change to a shape changes its schema too.

#include <nlohmann/json.hpp>
#include <string>

#include "Comparison.h"

namespace cli {

using Json = nlohmann::ordered_json;

// {"setting", "key", "from", "to"} with the profile's values ("" for an
// empty text, true/false for a switch), then "fromName"/"toName" when known.
Json ChangeJson(const profile::Change& change);

// Indented, a newline at its end; bytes that are no UTF-8 are replaced.
std::string JsonText(const Json& document);

}  // namespace cli
