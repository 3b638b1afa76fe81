#pragma once

#include "HttpGet.h"

#include <string>

// The options sheets' version check, shared by every module: one fetch of the version
// database (a property list mapping module names to their latest version strings) and one of
// three messages for the sheet.
namespace VersionCheck {
inline constexpr const char* couldNotConnect = "Couldn't connect to version database, sorry";
inline constexpr const char* upToDate = "You're up-to-date";
inline constexpr const char* newVersionAvailable = "New version available !!";

// $SAVERHOST_VERSION_URL when set and not empty, else the address the build was given.
std::string databaseURL();

struct Outcome {
    std::string message;  // one of the three above
    std::string failure;  // with couldNotConnect: why, in one line
};

// Fetches databaseURL() and compares the module's entry with `version`.
Outcome check(const std::string& moduleName, const std::string& version, const HttpLimits& limits = {});

// The message of check(), for the sheets.
std::string checkUpdates(const std::string& moduleName, const std::string& version,
                         const HttpLimits& limits = {});

// The message for a fetched document (for a fetch that succeeded).
std::string messageForDocument(const std::string& document, const std::string& moduleName,
                               const std::string& version);
}
