/*
 * Loads a bundle's shared library and finds its factory symbol in the constructor, which either
 * sets both pointers or throws, so createView() can call the factory without checking it.
 */
#include "LoadedBundle.h"

#include "HostError.h"
#include <saverkit/ModuleExport.h>

#include <dlfcn.h>

#include <filesystem>

using namespace saverkit;

namespace fs = std::filesystem;

LoadedBundle::LoadedBundle(BundleInfo info) : info_(std::move(info))
{
    const std::string file = info_.path + "/" + info_.library;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        throw UsageError(oneLine(info_.moduleName + ": the bundle's library " + file + " is missing"));
    // Never unmapped: a module keeps state in statics (an erase in progress, its buffers) that
    // must stay reachable, and valid, until the process ends.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        // dlerror() clears its message when read, so it is called once and the result kept; a null
        // one must not reach the string concatenation.
        const char* reason = dlerror();
        throw UsageError(
            oneLine(info_.moduleName + ": cannot load " + file + ": " + (reason ? reason : "unknown error")));
    }
    factory_ = dlsym(handle_, SAVER_FACTORY_SYMBOL);
    if (!factory_) {
        // The destructor does not run when the constructor throws, so the handle is released here.
        dlclose(handle_);
        throw UsageError(oneLine(info_.moduleName + ": " + file + " has no " SAVER_FACTORY_SYMBOL " function"));
    }
}

LoadedBundle::~LoadedBundle()
{
    // Gives back the handle only: RTLD_NODELETE keeps the library's code and statics mapped.
    dlclose(handle_);
}

std::unique_ptr<ScreenSaverView> LoadedBundle::createView() const
{
    const auto create = reinterpret_cast<SaverCreateViewFunction>(factory_);
    std::unique_ptr<ScreenSaverView> view(create(info_.principalClass.c_str()));
    if (!view)
        throw UsageError(
            oneLine(info_.moduleName + ": the bundle's library does not make class " + inQuotes(info_.principalClass)));
    return view;
}
