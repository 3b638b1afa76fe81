#pragma once

// Host side: what a module reads from its settings store. Module code never includes this.

#include <map>
#include <string>

namespace saverkit {

class ScreenSaverDefaults;

// Records, while it lives, every key a module reads from `store`: the type it asks for and the
// value it takes after its own bounds. Meanwhile the store saves nothing (a first run's
// defaults stay in memory), so a module can be made just to learn its keys.
class SettingsProbe {
public:
    enum class Type { text, boolean, integer, number };
    struct Reading {
        Type type = Type::text;
        std::string used;  // the value the module takes, as the store would write it
    };

    explicit SettingsProbe(const ScreenSaverDefaults& store);
    ~SettingsProbe();
    SettingsProbe(const SettingsProbe&) = delete;
    SettingsProbe& operator=(const SettingsProbe&) = delete;

    const std::map<std::string, Reading>& readings() const { return readings_; }

    // Kit side: called by the store's reads and saves.
    static void noteRead(const ScreenSaverDefaults* store, const std::string& key, Type type, std::string used);
    static bool holdsSaves(const ScreenSaverDefaults* store);

private:
    const ScreenSaverDefaults* store_;
    std::map<std::string, Reading> readings_;
};

}  // namespace saverkit
