#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace saverkit::TextPropertyList {

// The top-level dictionary of a property list in its text (OpenStep) form,
// `{ crawlgrid = "1.0.2"; astrowhirl = 1.1.2; }`: each key with its value when that is a
// string, and nullopt for any other value (a dictionary, an array, data). Comments (// and
// /* */) and blanks are skipped. nullopt for a document that is not such a dictionary, or that
// nests deeper than a database ever would.
std::optional<std::map<std::string, std::optional<std::string>>> readDictionary(std::string_view document);

}  // namespace saverkit::TextPropertyList
