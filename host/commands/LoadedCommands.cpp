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

namespace {

// Beside libsaverkit: in the installed private folder, or beside the program in the build tree.
// By full path, not through RUNPATH: a dlopen that a sanitizer intercepts reads the
// interceptor's RUNPATH, not the program's.
std::string libraryPath(const char* file)
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return file;
    const fs::path installed = program.parent_path() / SAVERHOST_PRIVATE_LIBRARIES / file;
    if (fs::exists(installed, error))
        return installed.lexically_normal().string();
    return (program.parent_path() / file).string();
}

// The entry `name` of the library `file`. Never unloaded: what a command started (threads,
// atexit handlers of its libraries) may outlive its return. Bound lazily: each library is linked
// with every symbol it uses resolved, against the libraries installed with it, and binding all
// of theirs and Qt's and Xlib's at once cost a run's start about 0.4 ms.
void* loadedEntry(const char* file, const char* name)
{
    void* library = dlopen(libraryPath(file).c_str(), RTLD_LAZY | RTLD_LOCAL);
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

int runFrom(const char* file, const char* entry, const char* function, Arguments& args)
{
    auto* run = reinterpret_cast<decltype(&saverhostRunCommand)>(loadedEntry(file, entry));
    const int status = run(function, args, setup());
    if (status < 0)
        throw CommandFailure(std::string(file) + " has no " + function);
    return status;
}

}  // namespace

int runLoadedCommand(const char* function, Arguments& args)
{
    return runFrom("libsaverhost-commands.so", "saverhostRunCommand", function, args);
}

int runLoadedDaemonCommand(const char* function, Arguments& args)
{
    return runFrom("libsaverhost-daemon.so", "saverhostRunDaemonCommand", function, args);
}

int runLoadedLiveCommand(const char* function, Arguments& args)
{
    return runFrom("libsaverhost-run.so", "saverhostRunLiveCommand", function, args);
}

int runLoadedCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                        const std::string& commonOptions)
{
    auto* run = reinterpret_cast<decltype(&saverhostRunCompletion)>(
        loadedEntry("libsaverhost-commands.so", "saverhostRunCompletion"));
    return run(args, commands, commonOptions, setup());
}

// The program's side of each command: its name, handed to the library.
#define SAVERHOST_LOADED_COMMAND(function)                                                                             \
    int function(Arguments& args)                                                                                      \
    {                                                                                                                  \
        return runLoadedCommand(#function, args);                                                                      \
    }

SAVERHOST_LOADED_COMMAND(listCommand)
SAVERHOST_LOADED_COMMAND(renderCommand)
SAVERHOST_LOADED_COMMAND(defaultsCommand)
SAVERHOST_LOADED_COMMAND(settingsCommand)
SAVERHOST_LOADED_COMMAND(checkUpdatesCommand)

// `run`, in a library of its own.
int runCommand(Arguments& args)
{
    return runLoadedLiveCommand("runCommand", args);
}

// The same for a command of the daemon library.
#define SAVERHOST_DAEMON_COMMAND(function)                                                                             \
    int function(Arguments& args)                                                                                      \
    {                                                                                                                  \
        return runLoadedDaemonCommand(#function, args);                                                                \
    }

SAVERHOST_DAEMON_COMMAND(daemonCommand)
SAVERHOST_DAEMON_COMMAND(statusCommand)
SAVERHOST_DAEMON_COMMAND(activateCommand)
SAVERHOST_DAEMON_COMMAND(deactivateCommand)
SAVERHOST_DAEMON_COMMAND(lockCommand)
SAVERHOST_DAEMON_COMMAND(inhibitCommand)
