#include <saverkit/VersionCheck.h>

#include "version/HttpGet.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#ifndef SAVER_VERSION_URL
#error "SAVER_VERSION_URL must name the version database"
#endif

namespace saverkit {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

}  // namespace

std::string VersionCheck::databaseURL()
{
    const char* override = std::getenv("SAVERHOST_VERSION_URL");
    return override && *override ? override : SAVER_VERSION_URL;
}

// A document that is not a dictionary is not the version database (an error page, a portal's
// login form, a broken file): the check could not reach the database, and saying so beats
// announcing a new version that may not exist. Inside a real database, an entry that is
// missing or is not the version string means the module is not the listed release.
std::string VersionCheck::messageForDocument(const std::string& document, const std::string& moduleName,
                                             const std::string& version)
{
    if (document.empty() || document.size() > UINT32_MAX)
        return couldNotConnect;
    plist_t parsed = nullptr;
    plist_from_memory(document.data(), static_cast<std::uint32_t>(document.size()), &parsed);
    const std::unique_ptr<void, PlistFree> root(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return couldNotConnect;
    plist_t entry = plist_dict_get_item(parsed, moduleName.c_str());
    if (entry && plist_get_node_type(entry) == PLIST_STRING) {
        // By pointer and length: a string holding a NUL byte makes plist_get_string_val abort.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(entry, &length);
        if (text && std::string_view(text, length) == version)
            return upToDate;
    }
    return newVersionAvailable;
}

VersionCheck::Outcome VersionCheck::check(const std::string& moduleName, const std::string& version,
                                          const HttpLimits& limits)
{
    const HttpResult fetched = httpGet(databaseURL(), limits);
    if (!fetched.body)
        return {couldNotConnect, fetched.failure};
    const std::string message = messageForDocument(*fetched.body, moduleName, version);
    if (message == couldNotConnect)
        return {message, "the document is not a version database (a property-list dictionary)"};
    return {message, {}};
}

std::string VersionCheck::checkUpdates(const std::string& moduleName, const std::string& version,
                                       const HttpLimits& limits)
{
    return check(moduleName, version, limits).message;
}

}  // namespace saverkit
