#pragma once

#include <memory>
#include <string>
#include <vector>

namespace saverkit {

// The preferences store of one module: an INI file "<config dir>/<module name>.ini".
//
// Every value is kept as text. Reads convert: an absent key, or text that is not a value of the
// asked type, reads as "", false, 0 or 0.0. Writes stay in memory until synchronize(), which
// replaces the file atomically; a failure is logged and the previous file stays as it was.
// A file that is not a settings file (nor a link to one) is never replaced: the store runs on
// what it holds in memory until the file is fixed or removed.
class ScreenSaverDefaults {
public:
    // One store per module name per process, alive until the process ends.
    static ScreenSaverDefaults* defaultsForModuleWithName(const std::string& moduleName);

    std::string stringForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    // Reads of a key the module bounds: an integer outside [minimum, maximum] reads as the
    // nearer end, or as `fallback` where one is given; a number outside its range (or NaN)
    // reads as `fallback`. The host tells the user what a value written from outside reads as.
    long integerForKey(const std::string& key, long minimum, long maximum) const;
    long integerForKey(const std::string& key, long minimum, long maximum, long fallback) const;
    float floatForKey(const std::string& key, float minimum, float maximum, float fallback) const;
    bool hasKey(const std::string& key) const;

    void setObject(const std::string& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(long value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void removeObject(const std::string& key);

    // Writes pending changes; returns false (and logs) when the file cannot be written.
    bool synchronize();
    // Reads the file again, for a process that follows changes other processes save; changes
    // not yet synchronized stay on top of what it reads.
    void reload();
    // Why the last synchronize() failed, in a few words ("No space left on device").
    const std::string& saveError() const;
    // Every key the store holds, sorted.
    std::vector<std::string> keys() const;
    // Whether a key or a value reads back exactly as given; others are not stored.
    static bool canStoreKey(const std::string& key);
    static bool canStoreValue(const std::string& value);

    const std::string& moduleName() const;
    std::string filePath() const;

    ~ScreenSaverDefaults();
    struct Impl;

private:
    explicit ScreenSaverDefaults(const std::string& moduleName);
    std::unique_ptr<Impl> impl_;
};

}  // namespace saverkit
