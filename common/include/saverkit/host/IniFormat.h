#pragma once

#include <map>
#include <optional>
#include <string>

namespace saverkit {

// The settings files' text: QSettings' INI format, with every value kept as text. A key's
// part before its first '/' is its section, as QSettings writes groups.
namespace IniFormat {

// The keys and values of a settings file; nullopt when the bytes are not one: text that is not
// UTF-8, or a line that is not a section, a "key=value" or a comment.
std::optional<std::map<std::string, std::string>> parse(const std::string& bytes);

// The file that parse() reads back as exactly `values`, written as QSettings writes it.
std::string compose(const std::map<std::string, std::string>& values);

// Whether a key or a value can be stored and read back unchanged: UTF-8 text without NUL; a
// key also not empty, without an empty section or key part ("/a", "a//b", "a/").
bool canStoreKey(const std::string& key);
bool canStoreValue(const std::string& value);

}  // namespace IniFormat

}  // namespace saverkit
