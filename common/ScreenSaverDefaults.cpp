/*
 * Keeps one settings store per module name and backs each with an INI file in the configuration
 * directory. Getters read the in-memory values, and setters change those values and also note the
 * change in pending. Nothing reaches the disk until synchronize(), which applies the pending
 * changes to the file as it then stands and reads the merged result back. Missing, unreadable or
 * malformed files leave the values empty, so callers see their defaults.
 */
#include "ScreenSaverDefaults.h"

#include "Log.h"
#include "SettingsText.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {
std::string& configuredDirectory()
{
    // A local static is built on first use, so this works even when called during the start-up of
    // other static objects.
    static std::string directory;
    return directory;
}

std::map<std::string, std::unique_ptr<ScreenSaverDefaults>>& stores()
{
    static std::map<std::string, std::unique_ptr<ScreenSaverDefaults>> all;
    return all;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    // The password database is asked only when HOME is unset or empty; if that fails too, the
    // result is empty.
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()))
            home = entry->pw_dir ? entry->pw_dir : "";
    return home;
}

// The module name becomes a file name; one that could point elsewhere gets no file at all.
bool namesAFile(const std::string& moduleName)
{
    // A slash or ".." could leave the configuration directory, and a NUL byte would cut the path
    // short when it reaches the system.
    return !moduleName.empty() && moduleName != "." && moduleName != ".."
        && moduleName.find('/') == std::string::npos && moduleName.find('\0') == std::string::npos;
}

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string textOf(const QVariant& value)
{
    // An unquoted value with commas reads back as a list; its text is the line as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(',').toStdString();
    return value.toString().toStdString();
}

// QSettings reads nearly anything as some keys; binary junk is told apart by not being UTF-8.
bool isText(const QByteArray& bytes)
{
    // NUL is valid UTF-8, so the decoder would not object to it.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding takes place in this conversion to QString, so hasError() means something only
    // afterwards.
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

std::map<std::string, std::string> valuesOf(const QSettings& settings)
{
    std::map<std::string, std::string> values;
    for (const QString& key : settings.allKeys())
        values[key.toStdString()] = textOf(settings.value(key));
    return values;
}
}

// values is the state that readers see, while pending holds just the edits not yet saved. Keeping
// them apart lets a save leave alone the keys that this process did not touch.
struct ScreenSaverDefaults::Impl {
    std::string moduleName;
    std::string path;  // empty when the module name cannot name a file
    std::map<std::string, std::string> values;
    std::map<std::string, std::optional<std::string>> pending;  // value set, or key removed
    bool unreadable = false;  // the file exists but cannot be read: never replace it
    bool garbage = false;     // the file is not INI text: the next write replaces it whole

    // Fills values only when everything succeeds; each early return leaves them as they were,
    // which is why reload() empties them first.
    void load()
    {
        if (path.empty()) {
            logMessage("settings of module \"%s\" cannot be stored: the name is not a file name", moduleName.c_str());
            return;
        }
        QFile file(qt(path));
        // A missing file is the normal first run, so it is neither logged nor flagged.
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable = true;
            logMessage("cannot read settings file %s (%s); using defaults", path.c_str(),
                       file.errorString().toLocal8Bit().constData());
            return;
        }
        // The raw bytes are checked before QSettings gets to interpret them.
        const bool text = isText(file.readAll());
        file.close();
        QSettings settings(qt(path), QSettings::IniFormat);
        if (!text || settings.status() != QSettings::NoError) {
            garbage = true;
            logMessage("settings file %s is not a valid settings file; using defaults", path.c_str());
            return;
        }
        values = valuesOf(settings);
    }

    bool write()
    {
        if (path.empty()) {
            logMessage("settings of module \"%s\" cannot be stored: the name is not a file name", moduleName.c_str());
            return false;
        }
        if (unreadable) {
            QFile file(qt(path));
            // Tries again at each save, because permissions may have changed since loading. A file
            // that has become readable, or has gone, no longer blocks the write.
            if (file.exists() && !file.open(QIODevice::ReadOnly)) {
                logMessage("cannot save settings: %s cannot be read and is left as it is", path.c_str());
                return false;
            }
            unreadable = false;
        }
        // QSettings holds a lock file while it writes a temporary file and renames it over the
        // old one, so a failed or concurrent write never leaves a partial file. Other keys that
        // another process saved in the meantime are kept; only our changes are applied.
        QSettings settings(qt(path), QSettings::IniFormat);
        if (garbage || settings.status() == QSettings::FormatError) {
            settings.clear();
            // Nothing in the old file is worth merging, so the whole of values is written,
            // including entries that are no longer pending.
            for (const auto& [key, value] : values)
                settings.setValue(qt(key), qt(value));
        } else {
            // An entry without a value stands for a removal. Keys not listed here keep what the
            // file holds.
            for (const auto& [key, value] : pending) {
                if (value)
                    settings.setValue(qt(key), qt(*value));
                else
                    settings.remove(qt(key));
            }
        }
        settings.sync();
        QSettings::Status status = settings.status();
        if (status == QSettings::FormatError) {
            // QSettings goes on reporting the broken file it read before writing; whether the
            // write replaced it, the file itself tells.
            status = QSettings(qt(path), QSettings::IniFormat).status();
        }
        if (status != QSettings::NoError) {
            logMessage("cannot save settings to %s; the previous file is unchanged", path.c_str());
            return false;
        }
        // Reached only after success: a failed save keeps its pending changes, so the next
        // synchronize() tries them again.
        pending.clear();
        garbage = false;
        // Picks up keys that other processes have saved since the last load.
        values = valuesOf(settings);
        return true;
    }
};

// The first call for a name creates its store and loads the file; later calls return the same
// object. The map owns it, so callers must not delete the pointer.
ScreenSaverDefaults* ScreenSaverDefaults::defaultsForModuleWithName(const std::string& moduleName)
{
    auto& all = stores();
    auto it = all.find(moduleName);
    if (it == all.end())
        it = all.emplace(moduleName, std::unique_ptr<ScreenSaverDefaults>(new ScreenSaverDefaults(moduleName))).first;
    return it->second.get();
}

ScreenSaverDefaults::ScreenSaverDefaults(const std::string& moduleName) : impl_(std::make_unique<Impl>())
{
    impl_->moduleName = moduleName;
    // The path is settled here once. A later change of the configuration directory affects only
    // stores created after it.
    if (namesAFile(moduleName))
        impl_->path = configDirectory() + "/" + moduleName + ".ini";
    impl_->load();
}

ScreenSaverDefaults::~ScreenSaverDefaults() = default;

std::string ScreenSaverDefaults::stringForKey(const std::string& key) const
{
    // An absent key reads as empty text, the same as a key stored with an empty value; hasKey()
    // tells them apart.
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? std::string() : it->second;
}

bool ScreenSaverDefaults::boolForKey(const std::string& key) const
{
    // The typed getters pass the text on, so an absent key is converted as empty text.
    return SettingsText::toBool(stringForKey(key));
}

long ScreenSaverDefaults::integerForKey(const std::string& key) const
{
    return SettingsText::toInteger(stringForKey(key));
}

float ScreenSaverDefaults::floatForKey(const std::string& key) const
{
    return SettingsText::toFloat(stringForKey(key));
}

bool ScreenSaverDefaults::hasKey(const std::string& key) const
{
    return impl_->values.count(key) != 0;
}

void ScreenSaverDefaults::setObject(const std::string& value, const std::string& key)
{
    // An empty key is ignored, leaving nothing to save.
    if (key.empty())
        return;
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

void ScreenSaverDefaults::removeObject(const std::string& key)
{
    impl_->values.erase(key);
    // The removal is noted even when values has no such key, since another process may have added
    // it to the file.
    impl_->pending[key] = std::nullopt;
}

bool ScreenSaverDefaults::synchronize()
{
    // Without changes the file is not touched, and that counts as success.
    if (impl_->pending.empty())
        return true;
    return impl_->write();
}

void ScreenSaverDefaults::reload()
{
    impl_->values.clear();
    impl_->unreadable = false;
    impl_->garbage = false;
    impl_->load();
    // Unsaved edits win over the file: with speed=3 on disk and a pending speed=5, readers still
    // get 5 after the reload.
    for (const auto& [key, value] : impl_->pending) {
        if (value)
            impl_->values[key] = *value;
        else
            impl_->values.erase(key);
    }
}

const std::string& ScreenSaverDefaults::moduleName() const
{
    return impl_->moduleName;
}

std::string ScreenSaverDefaults::filePath() const
{
    return impl_->path;
}

void ScreenSaverDefaults::setConfigDirectory(const std::string& directory)
{
    configuredDirectory() = directory;
}

// The first match wins: the directory set by the host, SAVERHOST_CONFIG_DIR, XDG_CONFIG_HOME, then
// .config in the home directory.
std::string ScreenSaverDefaults::configDirectory()
{
    if (!configuredDirectory().empty())
        return configuredDirectory();
    if (std::string dir = environment("SAVERHOST_CONFIG_DIR"); !dir.empty())
        return dir;
    // A relative XDG_CONFIG_HOME is skipped, as it would depend on the working directory.
    if (std::string xdg = environment("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/saverhost";
    return homeDirectory() + "/.config/saverhost";
}

void ScreenSaverDefaults::resetAllForTests()
{
    // Destroys the stores, so pointers handed out earlier dangle and unsaved changes are dropped.
    stores().clear();
}
