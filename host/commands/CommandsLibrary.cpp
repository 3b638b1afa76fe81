// The entry of libsaverhost-commands.so: the commands by their functions' names.
#include "Commands.h"
#include "EndingSignals.h"
#include "LoadedCommands.h"
#include "run/QuitSignals.h"
#include <saverkit/host/HostServices.h>

#include <cstring>

namespace {

struct LibraryCommand {
    const char* function;
    int (*run)(Arguments&);
};

const LibraryCommand libraryCommands[] = {
    {"listCommand", listCommand},         {"runCommand", runCommand},
    {"renderCommand", renderCommand},     {"defaultsCommand", defaultsCommand},
    {"settingsCommand", settingsCommand}, {"checkUpdatesCommand", checkUpdatesCommand},
    {"daemonCommand", daemonCommand},     {"statusCommand", statusCommand},
    {"activateCommand", activateCommand}, {"deactivateCommand", deactivateCommand},
    {"lockCommand", lockCommand},         {"inhibitCommand", inhibitCommand},
};

void setUp(const LoadedCommandSetup& setup)
{
    if (setup.configDirectory)
        saverkit::HostServices::setConfigDirectory(setup.configDirectory);
    if (setup.catchQuitSignals) {
        // Caught from here on; those that came while the program started arrive now.
        QuitSignals::catchSignals();
        releaseEndingSignals();
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int saverhostRunCommand(const char* function, Arguments& args,
                                                                          const LoadedCommandSetup& setup)
{
    for (const LibraryCommand& command : libraryCommands)
        if (std::strcmp(command.function, function) == 0) {
            setUp(setup);
            return command.run(args);
        }
    return -1;
}

extern "C" __attribute__((visibility("default"))) int
saverhostRunCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                       const std::string& commonOptions, const LoadedCommandSetup& setup)
{
    setUp(setup);
    return completionCommand(args, commands, commonOptions);
}
