#include <saverkit/VersionCheck.h>

#include "version/HttpGet.h"
#include "version/TextPropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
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

namespace {

// The database's entry for the module: the version string it lists, "" for an entry that is
// absent or not a string, nullopt for a document that is no database: neither an XML nor a
// binary property list (read by libplist) nor one in the text form, whose root is a dictionary.
std::optional<std::string> listedVersion(std::string_view document, const std::string& moduleName)
{
    // A byte-order mark, as some editors write one before the XML declaration.
    if (document.substr(0, 3) == "\xEF\xBB\xBF")
        document.remove_prefix(3);
    if (document.empty() || document.size() > UINT32_MAX)
        return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(document.data(), static_cast<std::uint32_t>(document.size()), &parsed);
    const std::unique_ptr<void, PlistFree> root(parsed);
    if (!parsed) {
        const auto entries = TextPropertyList::readDictionary(document);
        if (!entries)
            return std::nullopt;
        const auto entry = entries->find(moduleName);
        return entry != entries->end() && entry->second ? *entry->second : std::string();
    }
    if (plist_get_node_type(parsed) != PLIST_DICT)
        return std::nullopt;
    plist_t entry = plist_dict_get_item(parsed, moduleName.c_str());
    if (!entry || plist_get_node_type(entry) != PLIST_STRING)
        return std::string();
    // By pointer and length: a string holding a NUL byte makes plist_get_string_val abort.
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(entry, &length);
    return text ? std::string(text, length) : std::string();
}

}  // namespace

// A document that is not a dictionary is not the version database (an error page, a portal's
// login form, a broken file): the check could not reach the database, and saying so beats
// announcing a new version that may not exist. Inside a real database, an entry that is
// missing or is not the version string means the module is not the listed release.
std::string VersionCheck::messageForDocument(const std::string& document, const std::string& moduleName,
                                             const std::string& version)
{
    const std::optional<std::string> listed = listedVersion(document, moduleName);
    if (!listed)
        return couldNotConnect;
    return !listed->empty() && *listed == version ? upToDate : newVersionAvailable;
}

VersionCheck::Outcome VersionCheck::check(const std::string& moduleName, const std::string& version,
                                          const HttpLimits& limits)
{
    const HttpResult fetched = httpGet(databaseURL(), limits);
    if (!fetched.body)
        return {couldNotConnect, fetched.failure};
    const std::string message = messageForDocument(*fetched.body, moduleName, version);
    if (message == couldNotConnect)
        return {message,
                "the document is not a version database (a property-list dictionary, as XML, binary or "
                "text)"};
    return {message, {}};
}

std::string VersionCheck::checkUpdates(const std::string& moduleName, const std::string& version,
                                       const HttpLimits& limits)
{
    return check(moduleName, version, limits).message;
}

}  // namespace saverkit
