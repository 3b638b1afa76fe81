#pragma once

#include <map>
#include <optional>
#include <string>

namespace saverkit {

// The settings files' text: QSettings' INI format, with every value kept as text. A key's
// part before its first '/' is its section, as QSettings writes groups.
namespace IniFormat {

// A settings file as read: each key's value as text, and the value as the file writes it.
struct File {
    std::map<std::string, std::string> values;
    // For each key, its value's text in the file (after '=', without the blanks around it),
    // which a save keeps byte for byte while the value stays as read; empty when the lines
    // cannot be told apart as QSettings reads them.
    std::map<std::string, std::string> written;
};

// The keys and values of a settings file; nullopt when the bytes are not one: text that is not
// UTF-8, or a line that is not a section, a "key=value" or a comment. A leading byte-order mark
// is skipped. A value the toolkit wrote in a typed form (@Point(1 2), @ByteArray(...), an
// unquoted list) is its text as written, since the store keeps every value as text.
std::optional<File> parse(const std::string& bytes);

// The file that parse() reads back as exactly `values`, written as QSettings writes it; a key
// in `written` keeps that text of its value, as long as the file still reads back so.
std::string compose(const std::map<std::string, std::string>& values,
                    const std::map<std::string, std::string>& written = {});

// Whether a key or a value can be stored and read back unchanged: UTF-8 text without NUL; a
// key also not empty, without an empty section or key part ("/a", "a//b", "a/").
bool canStoreKey(const std::string& key);
bool canStoreValue(const std::string& value);

}  // namespace IniFormat

}  // namespace saverkit
