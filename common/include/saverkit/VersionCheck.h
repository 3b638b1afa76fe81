#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace saverkit {

// The options sheets' version check, shared by every module: one fetch of the version
// database (a property list mapping module names to their latest version strings) and one of
// three messages for the sheet.

// How long and how much one fetch of the database may take.
struct HttpLimits {
    std::chrono::milliseconds timeout{5000};  // overall: name lookup, TLS, redirects and all
    std::size_t maxBodyBytes = 64 * 1024;     // a larger document is a failed fetch
    int maxRedirects = 5;
};

// `url` as it may be shown: without a password it may carry.
std::string displayedURL(const std::string& url);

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
std::string checkUpdates(const std::string& moduleName, const std::string& version, const HttpLimits& limits = {});

// The message for a fetched document (for a fetch that succeeded).
std::string messageForDocument(const std::string& document, const std::string& moduleName, const std::string& version);
}  // namespace VersionCheck

}  // namespace saverkit
