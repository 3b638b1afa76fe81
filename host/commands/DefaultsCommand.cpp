#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "DidYouMean.h"
#include "FirstRun.h"
#include "HostError.h"
#include "daemon/HostSettings.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <strings.h>

using namespace saverkit;

namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

bool isHostStore(const ScreenSaverDefaults& store)
{
    return store.moduleName() == hostStoreName;
}

std::vector<std::string> hostKeys()
{
    return {std::begin(hostSettingKeys), std::end(hostSettingKeys)};
}

// "crawlgrid has no key "antSise"; did you mean "antSize"?", or that it has no settings at all.
// The host's store has no first run: its keys are known before anything is stored.
std::string noSuchKey(const ScreenSaverDefaults& store, const std::string& key)
{
    if (isHostStore(store)) {
        const std::vector<std::string> keys = hostKeys();
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            return std::string(hostStoreName) + " has no " + key + " stored (the daemon uses its default)";
        return std::string(hostStoreName) + " has no key " + inQuotes(key) + didYouMean(key, keys);
    }
    const std::vector<std::string> keys = store.keys();
    std::string text = store.moduleName() + " has no key " + inQuotes(key);
    if (keys.empty())
        return text + " (it has no settings yet: its first run writes them)";
    return text + didYouMean(key, keys);
}

// Says that the store has no `key`; `read` and `delete` end so, with status 1.
int missingKey(const ScreenSaverDefaults& store, const std::string& key)
{
    std::fprintf(stderr, "saverhost: %s\n", noSuchKey(store, key).c_str());
    return 1;
}

int readDefaults(ScreenSaverDefaults& store, const std::optional<std::string>& key)
{
    if (!key) {
        const std::vector<std::string> keys = store.keys();
        if (keys.empty()) {
            std::fprintf(stderr, "saverhost: %s has no settings yet (%s)\n", store.moduleName().c_str(),
                         isHostStore(store) ? "the daemon uses its defaults" : "its first run writes them");
            return 1;
        }
        for (const std::string& k : keys)
            std::printf("%s = %s\n", k.c_str(), store.stringForKey(k).c_str());
        return 0;
    }
    if (!store.hasKey(*key))
        return missingKey(store, *key);
    std::printf("%s\n", store.stringForKey(*key).c_str());
    return 0;
}

bool parseBool(const std::string& text, bool& value)
{
    for (const char* yes : {"true", "yes", "on", "1"})
        if (strcasecmp(text.c_str(), yes) == 0)
            return value = true;
    for (const char* no : {"false", "no", "off", "0"})
        if (strcasecmp(text.c_str(), no) == 0)
            return !(value = false);
    return false;
}

// What `write` does to the store once the value has been checked.
std::function<void(ScreenSaverDefaults&, const std::string&)> typedWrite(const std::string& type,
                                                                         const std::string& text)
{
    const std::string bad = inQuotes(text) + " is not a";
    if (type == "-string")
        return [text](ScreenSaverDefaults& store, const std::string& key) { store.setObject(text, key); };
    if (type == "-bool") {
        bool value = false;
        if (!parseBool(text, value))
            throw UsageError(bad + " -bool value (true, false, yes, no, 1 or 0)");
        return [value](ScreenSaverDefaults& store, const std::string& key) { store.setBool(value, key); };
    }
    errno = 0;
    char* end = nullptr;
    if (type == "-int") {
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || text.find_first_of(" \t\n") != std::string::npos)
            throw UsageError(bad + " whole number that fits -int");
        return [value](ScreenSaverDefaults& store, const std::string& key) { store.setInteger(value, key); };
    }
    if (type == "-float") {
        const float value = std::strtof(text.c_str(), &end);
        if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)
            || text.find_first_of(" \t\n") != std::string::npos)
            throw UsageError(bad + " finite -float number");
        return [value](ScreenSaverDefaults& store, const std::string& key) { store.setFloat(value, key); };
    }
    throw UsageError("unknown type " + oneLine(type) + " (use -string, -int, -float or -bool)");
}

// The bundle a MODULE word names; the host's own store is a name a mistyped word may have meant.
BundleInfo moduleBundle(const std::string& module)
{
    return findBundle(module, {hostStoreName});
}

// The store a MODULE word names: the host's own for "saverhost", else the module's.
std::string storeName(const std::string& module)
{
    return module == hostStoreName ? std::string(hostStoreName) : moduleBundle(module).moduleName;
}

void synchronizeOrFail(ScreenSaverDefaults& store)
{
    if (!store.synchronize())
        throw CommandFailure("could not write " + store.filePath() + ": " + store.saveError());
}

// The module's store, holding at least what the module's first run writes, ready to take
// `key`. A module that stamps its store knows its keys: any other key is a mistake, refused
// with the keys it has before the first run's defaults are saved, so the file stays as it was.
ScreenSaverDefaults& storeForWriting(const BundleInfo& bundle, const std::string& key)
{
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(bundle.moduleName);
    fillStoreAsFirstRun(bundle, store);
    if (store.hasKey("version") && !store.hasKey(key))
        throw UsageError(noSuchKey(store, key) + " (its keys: " + joined(store.keys()) + ")");
    synchronizeOrFail(store);  // the first run's own save, apart from the value's
    return store;
}

// The host's own store, which is no module's: it has no first run, and its keys are the
// daemon's settings.
ScreenSaverDefaults& hostStoreForWriting(const std::string& key)
{
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName);
    const std::vector<std::string> keys = hostKeys();
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        throw UsageError(noSuchKey(store, key) + " (its keys: " + joined(keys) + ")");
    return store;
}

// A value the daemon would refuse when it reads it is refused now, before it is saved: a
// delay out of its range, a module that is not installed.
void checkHostValue(const std::string& key, const std::string& value)
{
    if (const std::string problem = hostSettingProblem(key, value); !problem.empty())
        throw UsageError(problem);
    if (key == "module" && value != randomModule)
        findBundle(value, {randomModule});
}

}  // namespace

int defaultsCommand(Arguments& args)
{
    const std::string action = args.takePositional("action (read, write or delete)");
    if (action != "read" && action != "write" && action != "delete")
        throw UsageError("unknown defaults action " + inQuotes(action) + didYouMean(action, {"read", "write", "delete"})
                         + " (read, write or delete)");
    const std::string module = args.takePositional("MODULE");
    std::optional<std::string> key = args.takeOptionalPositional();
    if (key && key->empty())
        throw UsageError("a key cannot be empty");
    // A save that fails is this command's one error line; the store does not log it as well.
    HostServices::setSaveFailuresLogged(false);

    if (action == "write") {
        if (!key)
            throw UsageError("missing KEY");
        std::string first = args.takePositional("VALUE");
        std::optional<std::string> second = args.takeOptionalPositional();
        args.expectEnd();
        if (!second && (first == "-string" || first == "-int" || first == "-float" || first == "-bool"))
            throw UsageError("missing VALUE after " + first);
        if (second && first[0] != '-')
            throw UsageError("unexpected argument " + inQuotes(*second) + " (quote a value that has spaces)");
        auto write = second ? typedWrite(first, *second) : typedWrite("-string", first);
        if (!ScreenSaverDefaults::canStoreKey(*key))
            throw UsageError("the key " + inQuotes(*key)
                             + " cannot be stored (UTF-8 text without empty parts between '/')");
        if (!ScreenSaverDefaults::canStoreValue(second ? *second : first))
            throw UsageError("the value cannot be stored: it is not UTF-8 text");
        ScreenSaverDefaults& store
            = module == hostStoreName ? hostStoreForWriting(*key) : storeForWriting(moduleBundle(module), *key);
        write(store, *key);
        if (isHostStore(store))
            checkHostValue(*key, store.stringForKey(*key));
        synchronizeOrFail(store);
        return 0;
    }
    args.expectEnd();
    ScreenSaverDefaults& store = *ScreenSaverDefaults::defaultsForModuleWithName(storeName(module));
    if (action == "read")
        return readDefaults(store, key);
    if (key) {
        if (!store.hasKey(*key))
            return missingKey(store, *key);
        store.removeObject(*key);
        synchronizeOrFail(store);
        return 0;
    }
    std::error_code error;
    if (!std::filesystem::remove(store.filePath(), error)) {
        if (error)
            throw CommandFailure("could not delete " + store.filePath() + ": " + error.message());
        std::fprintf(stderr, "saverhost: no settings stored for %s\n", store.moduleName().c_str());
        return 1;
    }
    return 0;
}
