#pragma once

#include <saverkit/host/SettingsProbe.h>

#include <optional>
#include <string>

using SettingType = saverkit::SettingsProbe::Type;

// The type flag of `defaults write` ("-int"); throws UsageError for any other word.
SettingType settingTypeOfFlag(const std::string& flag);

// Checks a value of `defaults write`: `text`, given with the type flag `flag` (none: as
// typed), for a key that is read as `keyType` (none: a key whose type is not known, which takes
// the flag's type, or text). Returns the text the store keeps, in the form the module's own
// writes take ("yes" for a -bool key is "true"). A value that does not fit the key's type is a
// UsageError naming the type; `keyName` names the key there ("antSize" of "crawlgrid").
std::string checkedSettingValue(const std::string& keyName, std::optional<SettingType> keyType,
                                const std::optional<std::string>& flag, const std::string& text);
