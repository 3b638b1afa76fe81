#pragma once

#include <saverkit/host/SettingsProbe.h>

#include <optional>
#include <string>
#include <vector>

namespace saverkit {
class ScreenSaverDefaults;
}

// The host's own settings, kept in "saverhost.ini" beside the modules' stores.
struct HostSettings {
    int idleDelay = 600;            // seconds of idleness before the saver starts
    std::string module = "random";  // a module name, or "random" for a new pick each time
    int blankDelay = 0;             // seconds of saver before the monitors go dark; 0 never
    int lockDelay = -1;             // seconds of saver before lockCommand runs; -1 never
    std::string lockCommand;        // split into words, never run through a shell
    bool lockOnSleep = true;        // lock before the system sleeps

    bool operator==(const HostSettings&) const = default;
};

// The store's module name and the word `module` takes for a new pick at each activation.
inline constexpr const char* hostStoreName = "saverhost";
inline constexpr const char* randomModule = "random";
// The server counts its idle time-out in a signed 16-bit number of seconds; the other delays
// are bounded at a day, which no one waits for at a locked screen.
inline constexpr long maxIdleDelay = 32767;
inline constexpr long maxDelay = 86400;
// Every key of the store, in the order `defaults read` lists keys.
inline constexpr const char* hostSettingKeys[]
    = {"blankDelay", "idleDelay", "lockCommand", "lockDelay", "lockOnSleep", "module"};

// Reads the settings from the host's store. A value that is not a whole number, or out of its
// range, reads as its default, and `problems` gets one line saying so for each such key, which
// starts with the key and a space.
HostSettings readHostSettings(const saverkit::ScreenSaverDefaults& store, std::vector<std::string>& problems);

// "true", "yes", "on", "1" or "false", "no", "off", "0", in any case; nullopt for other text.
std::optional<bool> parseBoolWord(const std::string& text);

// What is wrong with `text` as the value of `key` ("idleDelay "0" is not a whole number from 1
// to 32767"); empty when the daemon can use it, and for keys that take any text.
std::string hostSettingProblem(const std::string& key, const std::string& text);

// The type the daemon reads `key` as, and the text `key` has in `settings` as the store keeps
// it ("600", "random"), for a key of hostSettingKeys.
saverkit::SettingsProbe::Type hostSettingType(const std::string& key);
std::string hostSettingText(const HostSettings& settings, const std::string& key);
