#pragma once

#include <stdexcept>
#include <string>

// Bad input from the user (arguments, a module that cannot be loaded): one line on standard
// error, exit status 2, nothing written.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A failure while doing what was asked (a file that could not be written): exit status 1.
struct CommandFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Makes outside text (dlerror, file names) safe to print on one line.
std::string oneLine(std::string text);

// The text in double quotes, on one line: how messages show what the user typed.
std::string inQuotes(const std::string& text);
