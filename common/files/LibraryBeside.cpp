/*
 * Loads a library from the folder of the library or program that holds a given code address, and
 * looks up an entry point in it. Failures come back as null with the reason in `problem`.
 */
#include <saverkit/host/LibraryBeside.h>

#include <dlfcn.h>

namespace saverkit {

void* openLibraryBeside(const void* codeInIt, const std::string& name, std::string& problem)
{
    Dl_info info{};
    // The bare name remains when no folder is found; dlopen then searches the system's library
    // paths.
    std::string path = name;
    if (dladdr(codeInIt, &info) != 0 && info.dli_fname) {
        const std::string holder = info.dli_fname;
        const std::size_t slash = holder.rfind('/');
        if (slash != std::string::npos)
            path = holder.substr(0, slash + 1) + name;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        problem = error ? error : "cannot be loaded";
        // Line breaks become spaces so that the reason fits on one log line.
        for (char& c : problem)
            if (c == '\n' || c == '\r')
                c = ' ';
    }
    return library;
}

void* entryBeside(const void* codeInIt, const std::string& name, const char* entry, std::string& problem)
{
    void* library = openLibraryBeside(codeInIt, name, problem);
    if (!library)
        return nullptr;
    // The handle is not closed here, so the address found stays callable.
    void* found = dlsym(library, entry);
    if (!found)
        problem = std::string("it has no entry point ") + entry;
    return found;
}

}  // namespace saverkit
