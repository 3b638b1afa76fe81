#include "LoadedCommands.h"

#include "Commands.h"
#include "HostError.h"

#include <dlfcn.h>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::optional<std::string>& configDirectory()
{
    static std::optional<std::string> folder;
    return folder;
}

bool catchQuitSignals = false;

}  // namespace

void setCommandsConfigDirectory(std::string folder)
{
    configDirectory() = std::move(folder);
}

void setCommandsCatchQuitSignals()
{
    catchQuitSignals = true;
}

// Beside libsaverkit: in the installed private folder, or beside the program in the build tree.
// By full path, not through RUNPATH: a dlopen that a sanitizer intercepts reads the
// interceptor's RUNPATH, not the program's.
std::string commandsLibrary()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return "libsaverhost-commands.so";
    const fs::path installed = program.parent_path() / SAVERHOST_PRIVATE_LIBRARIES / "libsaverhost-commands.so";
    if (fs::exists(installed, error))
        return installed.lexically_normal().string();
    return (program.parent_path() / "libsaverhost-commands.so").string();
}

namespace {

// The library's entry `name`. Never unloaded: what a command started (threads, atexit handlers
// of its libraries) may outlive its return.
void* loadedEntry(const char* name)
{
    void* library = dlopen(commandsLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw CommandFailure("cannot load its commands: " + oneLine(dlerror()));
    void* entry = dlsym(library, name);
    if (!entry)
        throw CommandFailure("cannot load its commands: " + oneLine(dlerror()));
    return entry;
}

LoadedCommandSetup setup()
{
    const std::optional<std::string>& folder = configDirectory();
    return {folder ? folder->c_str() : nullptr, catchQuitSignals};
}

}  // namespace

int runLoadedCommand(const char* function, Arguments& args)
{
    auto* run = reinterpret_cast<decltype(&saverhostRunCommand)>(loadedEntry("saverhostRunCommand"));
    const int status = run(function, args, setup());
    if (status < 0)
        throw CommandFailure(std::string("the commands library has no ") + function);
    return status;
}

int runLoadedCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                        const std::string& commonOptions)
{
    auto* run = reinterpret_cast<decltype(&saverhostRunCompletion)>(loadedEntry("saverhostRunCompletion"));
    return run(args, commands, commonOptions, setup());
}

// The program's side of each command: its name, handed to the library.
#define SAVERHOST_LOADED_COMMAND(function)                                                                             \
    int function(Arguments& args)                                                                                      \
    {                                                                                                                  \
        return runLoadedCommand(#function, args);                                                                      \
    }

SAVERHOST_LOADED_COMMAND(listCommand)
SAVERHOST_LOADED_COMMAND(runCommand)
SAVERHOST_LOADED_COMMAND(renderCommand)
SAVERHOST_LOADED_COMMAND(defaultsCommand)
SAVERHOST_LOADED_COMMAND(settingsCommand)
SAVERHOST_LOADED_COMMAND(checkUpdatesCommand)
SAVERHOST_LOADED_COMMAND(daemonCommand)
SAVERHOST_LOADED_COMMAND(statusCommand)
SAVERHOST_LOADED_COMMAND(activateCommand)
SAVERHOST_LOADED_COMMAND(deactivateCommand)
SAVERHOST_LOADED_COMMAND(lockCommand)
SAVERHOST_LOADED_COMMAND(inhibitCommand)
