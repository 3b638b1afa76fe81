#pragma once

#include <optional>
#include <string>
#include <vector>

// Splits a command line into words the way a POSIX shell splits one, without expanding
// anything: blanks separate words, single quotes keep everything, double quotes keep all but
// a backslash before $ ` " \ or a newline, and a backslash outside quotes keeps the next
// character. Returns nullopt (and says why in `problem`) for an unclosed quote or a trailing
// backslash: a half-typed command is not run.
std::optional<std::vector<std::string>> splitCommandWords(const std::string& line, std::string& problem);
