#include <saverkit/ScreenSaverDefaults.h>

#include "settings/SettingsText.h"
#include <saverkit/Bundle.h>
#include <saverkit/Log.h>
#include <saverkit/host/FileAccess.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/host/IniFormat.h>
#include <saverkit/host/SettingsProbe.h>
#include <saverkit/testing/TestHooks.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace saverkit {

namespace {
// Settings are a few hundred bytes; a file far larger is not one of ours.
constexpr std::size_t maxFileBytes = 4 << 20;

bool saveFailuresLogged = true;
bool savesHeld = false;

std::string& configuredDirectory()
{
    static std::string directory;
    return directory;
}

// The map owns the stores. They are held by pointer, so an address given to a caller stays good
// while other modules are added.
std::map<std::string, std::unique_ptr<ScreenSaverDefaults>>& stores()
{
    static std::map<std::string, std::unique_ptr<ScreenSaverDefaults>> all;
    return all;
}

// An unset variable and an empty one read the same, so callers test for empty alone.
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()))
            home = entry->pw_dir ? entry->pw_dir : "";
    return home;
}

// Where the stores live, and the folder above it that must exist already: a home folder that
// is not there is a wrong $HOME, not one to make.
struct ConfigFolder {
    std::string path;
    std::string home;  // empty when the folder was named directly
};

// The first source that is set wins, from the configured folder down to the home folder. With
// XDG_CONFIG_HOME=/x the stores live in /x/saverhost; a relative value such as x is passed over.
// Only the last case fills home, which makes write() insist that it exists.
ConfigFolder configFolder()
{
    if (!configuredDirectory().empty())
        return {configuredDirectory(), ""};
    if (std::string dir = environment("SAVERHOST_CONFIG_DIR"); !dir.empty())
        return {dir, ""};
    if (std::string xdg = environment("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
        return {xdg + "/saverhost", ""};
    const std::string home = homeDirectory();
    return {home + "/.config/saverhost", home};
}

// The module name becomes a file name; one that could point elsewhere gets no file at all.
bool namesAFile(const std::string& moduleName)
{
    return !moduleName.empty() && moduleName != "." && moduleName != ".." && moduleName.find('/') == std::string::npos
        && moduleName.find('\0') == std::string::npos;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

struct ScreenSaverDefaults::Impl {
    std::string moduleName;
    std::string path;  // empty when the module name cannot name a file
    std::string home;  // the home folder that must exist for a save, or empty
    // What the getters see: the file as last read, with the pending changes on top.
    std::map<std::string, std::string> values;
    std::map<std::string, std::optional<std::string>> pending;  // value set, or key removed
    std::string saveError;
    // Keeps repeated refusals to one log line; a successful save rearms it.
    bool refusalLogged = false;

    // The file a save replaces: the settings file, or the file its symbolic link names (so
    // settings kept elsewhere stay there, and the link stays a link); empty with `problem`
    // set when the link leads nowhere.
    std::string target(std::string& problem) const
    {
        struct stat info {};
        // A path that does not exist yet also lands here, so the first save creates the file under
        // its own name.
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved)) {
            problem = "is a link to a file that cannot be reached";
            return "";
        }
        return resolved;
    }

    // Reads the settings file; nullopt (with `problem` set) when it is not a file of ours to
    // replace: not regular, too large, not settings text, or a link to nothing.
    std::optional<IniFormat::File> readFile(const std::string& file, std::string& problem, mode_t& mode,
                                            bool& unreadable) const
    {
        if (file.empty())
            return std::nullopt;
        const FileAccess::Contents contents = FileAccess::readRegularFile(file, maxFileBytes);
        if (contents.result == FileAccess::Contents::absent)
            return IniFormat::File();
        if (contents.result == FileAccess::Contents::failed) {
            unreadable = true;
            problem = contents.problem();
            return std::nullopt;
        }
        if (contents.result == FileAccess::Contents::tooLarge) {
            problem = "is larger than 4 MiB";
            return std::nullopt;
        }
        if (contents.result == FileAccess::Contents::notRegular) {
            problem = contents.problem();
            return std::nullopt;
        }
        mode = contents.mode;
        std::optional<IniFormat::File> parsed = IniFormat::parse(contents.bytes);
        if (!parsed)
            problem = "is not a valid settings file";
        return parsed;
    }

    // Says once (unless told not to) that a file that is not ours stays as it is, and why saves
    // fail meanwhile.
    void refuse(const std::string& problem, bool log = true)
    {
        saveError = "it " + problem + "; fix or remove it";
        if (refusalLogged || !log)
            return;
        refusalLogged = true;
        logMessage("settings file %s %s; using defaults, and saving nothing until it is fixed or removed", path.c_str(),
                   problem.c_str());
    }

    void load()
    {
        if (path.empty()) {
            logMessage("settings of module \"%s\" cannot be stored: the name is not a file name", moduleName.c_str());
            return;
        }
        std::string problem;
        mode_t mode = 0;
        bool unreadable = false;
        if (std::optional<IniFormat::File> read = readFile(target(problem), problem, mode, unreadable))
            values = std::move(read->values);
        else if (unreadable)
            logMessage("cannot read settings file %s (%s); using defaults", path.c_str(), problem.c_str());
        else
            refuse(problem);
    }

    bool fail(const std::string& cause)
    {
        saveError = cause;
        if (saveFailuresLogged)
            logMessage("cannot save settings to %s (%s); the previous file is unchanged", path.c_str(), cause.c_str());
        return false;
    }

    std::string valueOf(const std::string& key) const
    {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }

    bool write()
    {
        saveError.clear();
        if (path.empty()) {
            if (saveFailuresLogged)
                logMessage("settings of module \"%s\" cannot be stored: the name is not a file name",
                           moduleName.c_str());
            saveError = "the module name is not a file name";
            return false;
        }
        if (!home.empty() && !isFolder(home))
            return fail("the home folder " + home + " does not exist");
        std::string problem;
        const std::string file = target(problem);
        if (file.empty()) {
            refuse(problem, saveFailuresLogged);
            return false;
        }
        if (std::string error = FileAccess::makeFolders(PathString::deletingLastPathComponent(file)); !error.empty())
            return fail(error);
        // Other keys that another process saved in the meantime are kept; only our changes
        // are applied, under a lock, to the file as it is now.
        FileAccess::FolderLock lock(PathString::deletingLastPathComponent(file));
        if (!lock.locked())
            return fail(lock.error());
        mode_t mode = 0;
        bool unreadable = false;
        std::optional<IniFormat::File> merged = readFile(file, problem, mode, unreadable);
        if (!merged) {
            if (!unreadable) {
                refuse(problem, saveFailuresLogged);
                return false;
            }
            if (saveFailuresLogged)
                logMessage("cannot save settings: %s cannot be read and is left as it is", path.c_str());
            saveError = "it cannot be read (" + problem + ")";
            return false;
        }
        if (mode != 0 && access(file.c_str(), W_OK) != 0)
            return fail(std::strerror(errno));
        apply(*merged);
        const std::string text = IniFormat::compose(merged->values, merged->written);
        if (text.size() > maxFileBytes)
            return fail("the settings would be larger than 4 MiB");
        if (std::string error = FileAccess::replaceFile(file, text, mode); !error.empty())
            return fail(error);
        pending.clear();
        values = std::move(merged->values);
        refusalLogged = false;
        return true;
    }

    // Our changes over the file as it is now. A first run (the changes set the version stamp)
    // that finds the file stamped so already, by another process's first run since we read it,
    // adds only the keys still absent: the values saved in between stay.
    void apply(IniFormat::File& file) const
    {
        const auto stamp = pending.find("version");
        const auto stored = file.values.find("version");
        const bool stampedMeanwhile = stamp != pending.end() && stamp->second && stored != file.values.end()
            && stored->second == *stamp->second;
        for (const auto& [key, value] : pending) {
            if (stampedMeanwhile && file.values.count(key))
                continue;
            file.written.erase(key);
            if (value)
                file.values[key] = *value;
            else
                file.values.erase(key);
        }
    }
};

// The first request for a name loads its file; later ones get the same object, which the map owns.
ScreenSaverDefaults* ScreenSaverDefaults::defaultsForModuleWithName(const std::string& moduleName)
{
    auto& all = stores();
    auto it = all.find(moduleName);
    if (it == all.end())
        it = all.emplace(moduleName, std::unique_ptr<ScreenSaverDefaults>(new ScreenSaverDefaults(moduleName))).first;
    return it->second.get();
}

// A name that cannot be a file leaves path empty: the store still works in memory, but saving
// changes fails.
ScreenSaverDefaults::ScreenSaverDefaults(const std::string& moduleName) : impl_(std::make_unique<Impl>())
{
    impl_->moduleName = moduleName;
    if (namesAFile(moduleName)) {
        const ConfigFolder folder = configFolder();
        impl_->path = folder.path + "/" + moduleName + ".ini";
        impl_->home = folder.home;
    }
    impl_->load();
}

ScreenSaverDefaults::~ScreenSaverDefaults() = default;

std::string ScreenSaverDefaults::stringForKey(const std::string& key) const
{
    std::string value = impl_->valueOf(key);
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::text, value);
    return value;
}

bool ScreenSaverDefaults::boolForKey(const std::string& key) const
{
    const bool value = SettingsText::toBool(impl_->valueOf(key));
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::boolean, SettingsText::fromBool(value));
    return value;
}

long ScreenSaverDefaults::integerForKey(const std::string& key) const
{
    return integerForKey(key, LONG_MIN, LONG_MAX);
}

long ScreenSaverDefaults::integerForKey(const std::string& key, long minimum, long maximum) const
{
    const long value = std::clamp(SettingsText::toInteger(impl_->valueOf(key)), minimum, maximum);
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::integer, SettingsText::fromInteger(value));
    return value;
}

long ScreenSaverDefaults::integerForKey(const std::string& key, long minimum, long maximum, long fallback) const
{
    long value = SettingsText::toInteger(impl_->valueOf(key));
    if (value < minimum || value > maximum)
        value = fallback;
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::integer, SettingsText::fromInteger(value));
    return value;
}

float ScreenSaverDefaults::floatForKey(const std::string& key) const
{
    const float value = SettingsText::toFloat(impl_->valueOf(key));
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::number, SettingsText::fromFloat(value));
    return value;
}

float ScreenSaverDefaults::floatForKey(const std::string& key, float minimum, float maximum, float fallback) const
{
    float value = SettingsText::toFloat(impl_->valueOf(key));
    // Written so that a NaN fails the comparison.
    if (!(value >= minimum && value <= maximum))
        value = fallback;
    SettingsProbe::noteRead(this, key, SettingsProbe::Type::number, SettingsText::fromFloat(value));
    return value;
}

bool ScreenSaverDefaults::hasKey(const std::string& key) const
{
    return impl_->values.count(key) != 0;
}

// Changes memory only. A key or value the file format cannot hold is rejected here, and the key
// keeps its former value.
void ScreenSaverDefaults::setObject(const std::string& value, const std::string& key)
{
    if (key.empty())
        return;
    if (!canStoreKey(key) || !canStoreValue(value)) {
        logMessage("settings of module \"%s\": a key or value that is not UTF-8 text is not stored",
                   impl_->moduleName.c_str());
        return;
    }
    impl_->values[key] = value;
    impl_->pending[key] = value;
}

void ScreenSaverDefaults::setBool(bool value, const std::string& key)
{
    setObject(SettingsText::fromBool(value), key);
}

void ScreenSaverDefaults::setInteger(long value, const std::string& key)
{
    setObject(SettingsText::fromInteger(value), key);
}

void ScreenSaverDefaults::setFloat(float value, const std::string& key)
{
    setObject(SettingsText::fromFloat(value), key);
}

// The empty pending entry is what erases the key from the file at the next save; without it the
// key would return with a reload.
void ScreenSaverDefaults::removeObject(const std::string& key)
{
    impl_->values.erase(key);
    impl_->pending[key] = std::nullopt;
}

bool ScreenSaverDefaults::synchronize()
{
    if (savesHeld || SettingsProbe::holdsSaves(this))
        return true;
    if (impl_->pending.empty()) {
        impl_->saveError.clear();
        return true;
    }
    return impl_->write();
}

// Rereads the file and puts unsaved changes back on top, so they survive and still wait for
// synchronize.
void ScreenSaverDefaults::reload()
{
    impl_->values.clear();
    impl_->load();
    for (const auto& [key, value] : impl_->pending) {
        if (value)
            impl_->values[key] = *value;
        else
            impl_->values.erase(key);
    }
}

const std::string& ScreenSaverDefaults::saveError() const
{
    return impl_->saveError;
}

std::vector<std::string> ScreenSaverDefaults::keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : impl_->values)
        keys.push_back(key);
    return keys;
}

bool ScreenSaverDefaults::canStoreKey(const std::string& key)
{
    return IniFormat::canStoreKey(key);
}

bool ScreenSaverDefaults::canStoreValue(const std::string& value)
{
    return IniFormat::canStoreValue(value);
}

const std::string& ScreenSaverDefaults::moduleName() const
{
    return impl_->moduleName;
}

// Empty when the module name cannot name a file; for a symbolic link this is the link, not its
// target.
std::string ScreenSaverDefaults::filePath() const
{
    return impl_->path;
}

// Affects stores created afterwards; existing ones keep their path. An empty directory goes back
// to the environment.
void HostServices::setConfigDirectory(const std::string& directory)
{
    configuredDirectory() = directory;
}

void HostServices::setSaveFailuresLogged(bool logged)
{
    saveFailuresLogged = logged;
}

void HostServices::setSavesHeld(bool held)
{
    savesHeld = held;
}

std::string HostServices::configDirectory()
{
    return configFolder().path;
}

// Destroys the stores, so pointers from defaultsForModuleWithName are invalid afterwards and
// unsaved changes are lost.
void TestHooks::resetAllDefaults()
{
    stores().clear();
}

}  // namespace saverkit
