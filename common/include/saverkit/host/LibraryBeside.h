#pragma once

#include <string>

namespace saverkit {

// Loads `name`, a library installed in the same folder as the library or program that holds
// `codeInIt` (any function of it), keeping it for the rest of the process. By full path, not
// through RUNPATH: a dlopen that a sanitizer intercepts reads the interceptor's RUNPATH, not
// the caller's. Null when it cannot be loaded; `problem` then says why, on one line.
void* openLibraryBeside(const void* codeInIt, const std::string& name, std::string& problem);

// The entry point `entry` of the library `name` loaded as above, as a `Function`. Null when the
// library cannot be loaded or has no such entry; `problem` then says why, on one line.
void* entryBeside(const void* codeInIt, const std::string& name, const char* entry, std::string& problem);
template<typename Function>
Function entryBeside(const void* codeInIt, const std::string& name, const char* entry, std::string& problem)
{
    return reinterpret_cast<Function>(entryBeside(codeInIt, name, entry, problem));
}

}  // namespace saverkit
