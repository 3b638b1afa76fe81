#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "DidYouMean.h"
#include "FirstRun.h"
#include "HostError.h"
#include "SettingValue.h"
#include "TerminalText.h"
#include "daemon/HostSettings.h"
#include "daemon/LockSettingsCheck.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

using namespace saverkit;

namespace {

using Readings = std::map<std::string, SettingsProbe::Reading>;

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// The store a command works on: the host's own (no bundle) or a module's.
struct Target {
    ScreenSaverDefaults& store;
    std::optional<BundleInfo> bundle;

    bool isHost() const { return !bundle; }
    std::string name() const { return inQuotes(store.moduleName()); }
    // How messages name a key of the store: "antSize" of "crawlgrid".
    std::string keyName(const std::string& key) const { return inQuotes(key) + " of " + name(); }
};

Target targetOf(const std::string& module)
{
    if (module == hostStoreName)
        return {*ScreenSaverDefaults::defaultsForModuleWithName(hostStoreName), std::nullopt};
    // The host's own store is a name a mistyped word may have meant.
    BundleInfo bundle = findBundle(module, {hostStoreName});
    return {*ScreenSaverDefaults::defaultsForModuleWithName(bundle.moduleName), std::move(bundle)};
}

// The keys the store's reader defines, with their types: the daemon's are fixed, a module's
// are the keys it reads (none for a module that reads no settings, which takes any key).
Readings keysOf(const Target& target)
{
    if (target.bundle)
        return moduleReadings(*target.bundle, target.store);
    Readings keys;
    for (const char* key : hostSettingKeys)
        keys[key] = {hostSettingType(key), hostSettingText(HostSettings{}, key)};
    return keys;
}

std::vector<std::string> namesOf(const Readings& keys)
{
    std::vector<std::string> names;
    for (const auto& [key, reading] : keys)
        names.push_back(key);
    return names;
}

// "\"crawlgrid\" has no key \"antSise\"; did you mean \"antSize\"? (its keys: ...)": exit 2.
UsageError unknownKey(const Target& target, const std::string& key, const Readings& keys)
{
    const std::vector<std::string> names = namesOf(keys);
    return UsageError(target.name() + " has no key " + inQuotes(key) + didYouMean(key, names)
                      + " (its keys: " + joined(names) + ")");
}

// The keys a command may name: refuses any other with exit status 2. A module that reads no
// settings takes any key.
Readings knownKeys(const Target& target, const std::string& key)
{
    Readings keys = keysOf(target);
    if (!keys.empty() && !keys.count(key))
        throw unknownKey(target, key, keys);
    return keys;
}

// Says that the store holds no value for `key`, which is one of the keys its reader defines
// (or any key, for a module that reads none); `read` and `delete` end so, with status 1.
int notStored(const Target& target, const std::string& key)
{
    const bool storedBefore = target.store.hasKey(key);
    const Readings keys = knownKeys(target, key);
    std::string text = target.name() + " has no " + inQuotes(key) + " stored";
    if (target.isHost())
        text += " (the daemon uses its default, " + keys.at(key).used + ")";
    else if (!storedBefore && target.store.hasKey(key))
        text += " yet (its first run stores " + target.store.stringForKey(key) + ")";
    else if (keys.count(key))
        text += " (the module reads it as " + keys.at(key).used + ")";
    else if (target.store.keys().empty())
        text += " (it has no settings yet: its first run writes them)";
    else
        text += didYouMean(key, target.store.keys());
    std::fprintf(stderr, "saverhost: %s\n", forOutput(text, stderr).c_str());
    return 1;
}

void printSetting(const std::string& key, const std::string& value, bool isDefault)
{
    std::printf("%s = %s%s\n", forOutput(key, stdout).c_str(), forOutput(value, stdout).c_str(),
                isDefault ? " (default)" : "");
}

// Every setting: what the store holds, and for a store not yet written what its reader uses,
// marked as defaults (for a module, the defaults its first run writes).
int readAll(const Target& target)
{
    ScreenSaverDefaults& store = target.store;
    if (target.isHost()) {
        for (const char* key : hostSettingKeys)
            printSetting(key, store.hasKey(key) ? store.stringForKey(key) : hostSettingText(HostSettings{}, key),
                         !store.hasKey(key));
        return 0;
    }
    const std::vector<std::string> stored = store.keys();
    if (stored.empty())
        moduleReadings(*target.bundle, store);  // its first run's defaults, in memory only
    const std::vector<std::string> keys = store.keys();
    if (keys.empty()) {
        std::fprintf(stderr, "saverhost: %s has no settings yet (its first run writes them)\n", target.name().c_str());
        return 1;
    }
    for (const std::string& key : keys)
        printSetting(key, store.stringForKey(key), stored.empty());
    return 0;
}

int readDefaults(const Target& target, const std::optional<std::string>& key)
{
    if (!key)
        return readAll(target);
    if (!target.store.hasKey(*key))
        return notStored(target, *key);
    std::printf("%s\n", forOutput(target.store.stringForKey(*key), stdout).c_str());
    return 0;
}

void synchronizeOrFail(ScreenSaverDefaults& store)
{
    if (!store.synchronize())
        throw CommandFailure("could not write " + store.filePath() + ": " + store.saveError());
}

// The daemon's settings as they would be with a change of `key` in memory: a change of the
// lock settings that leaves a lock that cannot work is refused (other keys are never held up
// by a lock that was stored before).
void checkHostSettings(const Target& target, const std::string& key, bool force)
{
    if (key != "lockDelay" && key != "lockCommand")
        return;
    std::vector<std::string> problems;
    const HostSettings settings = readHostSettings(target.store, problems);
    // The program is looked for when the command is written: one written with -force stays
    // accepted when the delay changes.
    force = force || key != "lockCommand";
    if (std::string problem = lockSettingsProblem(settings, force); !problem.empty()) {
        if (!force && lockSettingsProblem(settings, true).empty())
            problem += " (-force writes it for a daemon that has it in its PATH)";
        throw UsageError(problem);
    }
}

void writeHostSetting(const Target& target, const std::string& key, const std::optional<std::string>& flag,
                      const std::string& text, bool force)
{
    knownKeys(target, key);
    const std::string stored = checkedSettingValue(target.keyName(key), hostSettingType(key), flag, text);
    if (const std::string problem = hostSettingProblem(key, stored); !problem.empty())
        throw UsageError(problem);
    if (key == "module" && stored != randomModule)
        findBundle(stored, {randomModule});
    target.store.setObject(stored, key);
    checkHostSettings(target, key, force);
    synchronizeOrFail(target.store);
}

// Writes a module's key. The module reads the value as given, so that its bounds show in what
// it takes; nothing is saved before the value passes. On a store its first run has not stamped
// yet, the first run's defaults are saved on their own before the value: that save adds only
// the keys still absent, so a value another process saved meanwhile stays, and ours follows.
void writeModuleSetting(const Target& target, const std::string& key, const std::optional<std::string>& flag,
                        const std::string& text)
{
    ScreenSaverDefaults& store = target.store;
    const bool firstRun = store.stringForKey("version") != target.bundle->version;
    fillStoreAsFirstRun(*target.bundle, store);
    const std::optional<std::string> before = store.hasKey(key) ? std::optional(store.stringForKey(key)) : std::nullopt;
    store.setObject(text, key);
    const Readings keys = knownKeys(target, key);
    const std::optional<SettingType> type = keys.empty() ? std::nullopt : std::optional(keys.at(key).type);
    const std::string stored = checkedSettingValue(target.keyName(key), type, flag, text);
    if (firstRun && before) {
        store.setObject(*before, key);
        synchronizeOrFail(store);
    }
    store.setObject(stored, key);
    synchronizeOrFail(store);
    if (type && keys.at(key).used != stored)
        std::fprintf(stderr, "saverhost: stored; %s reads %s %s as %s\n", target.name().c_str(), inQuotes(key).c_str(),
                     stored.c_str(), forOutput(keys.at(key).used, stderr).c_str());
}

int deleteDefaults(const Target& target, const std::optional<std::string>& key, bool force)
{
    ScreenSaverDefaults& store = target.store;
    if (key) {
        if (!store.hasKey(*key))
            return notStored(target, *key);
        store.removeObject(*key);
        if (target.isHost())
            checkHostSettings(target, *key, force);
        synchronizeOrFail(store);
        return 0;
    }
    std::error_code error;
    if (!std::filesystem::remove(store.filePath(), error)) {
        if (error)
            throw CommandFailure("could not delete " + store.filePath() + ": " + error.message());
        std::fprintf(stderr, "saverhost: no settings stored for %s\n", target.name().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int defaultsCommand(Arguments& args)
{
    const std::string action = args.takePositional("action (read, write or delete)");
    if (action != "read" && action != "write" && action != "delete")
        throw UsageError("unknown defaults action " + inQuotes(action) + didYouMean(action, {"read", "write", "delete"})
                         + " (read, write or delete)");
    const bool force = action != "read" && args.takeFlag("-force");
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
        const bool typed = first == "-string" || first == "-int" || first == "-float" || first == "-bool";
        if (!second && typed)
            throw UsageError("missing VALUE after " + first);
        if (second && first[0] != '-')
            throw UsageError("unexpected argument " + inQuotes(*second) + " (quote a value that has spaces)");
        const std::optional<std::string> flag = second ? std::optional(first) : std::nullopt;
        const std::string text = second ? *second : first;
        if (flag)
            settingTypeOfFlag(*flag);
        if (!ScreenSaverDefaults::canStoreKey(*key))
            throw UsageError("the key " + inQuotes(*key)
                             + " cannot be stored (UTF-8 text without empty parts between '/')");
        if (!ScreenSaverDefaults::canStoreValue(text))
            throw UsageError("the value cannot be stored: it is not UTF-8 text");
        const Target target = targetOf(module);
        if (target.isHost())
            writeHostSetting(target, *key, flag, text, force);
        else
            writeModuleSetting(target, *key, flag, text);
        return 0;
    }
    args.expectEnd();
    const Target target = targetOf(module);
    if (action == "read")
        return readDefaults(target, key);
    return deleteDefaults(target, key, force);
}
