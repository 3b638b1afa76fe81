#pragma once

#include <string>

namespace saverkit {

// How the settings store turns its text values into the types the modules ask for, and back.
// Reads are lenient like the platform's string conversions: leading blanks are skipped, a number
// is read as far as it goes, and text that does not start as a value of the type reads as zero.
namespace SettingsText {
long toInteger(const std::string& text);  // "5.7" -> 5; saturates at the long range
float toFloat(const std::string& text);   // "nan" -> NaN; beyond the float range -> +-infinity
bool toBool(const std::string& text);     // true/yes (any case, by first letter) or a nonzero number

std::string fromInteger(long value);
std::string fromFloat(float value);  // shortest text that reads back as the same float
std::string fromBool(bool value);    // "true" or "false"
}  // namespace SettingsText

}  // namespace saverkit
