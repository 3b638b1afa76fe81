#include "ToolkitRun.h"

#include "HostError.h"

#include <dlfcn.h>

#include <filesystem>

int runOnToolkit(const ToolkitRunRequest& request)
{
    // By full path, beside this library, installed or in the build tree alike.
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&runOnToolkit), &self) || !self.dli_fname)
        throw CommandFailure("cannot find its commands library");
    const std::string path
        = (std::filesystem::path(self.dli_fname).parent_path() / "libsaverhost-commands.so").string();
    // Never unloaded: the toolkit's threads and exit handlers outlive the call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? dlsym(library, "saverhostRunOnToolkit") : nullptr;
    if (!entry)
        throw CommandFailure("cannot load its commands: " + oneLine(dlerror()));
    return reinterpret_cast<decltype(&saverhostRunOnToolkit)>(entry)(request);
}
