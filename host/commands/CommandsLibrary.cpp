// The entry of libsaverhost-commands.so: the commands by their functions' names.
#include "Commands.h"
#include "LoadedCommands.h"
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
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int saverhostRunCommand(const char* function, Arguments& args,
                                                                          const char* configDirectory)
{
    if (configDirectory)
        saverkit::HostServices::setConfigDirectory(configDirectory);
    for (const LibraryCommand& command : libraryCommands)
        if (std::strcmp(command.function, function) == 0)
            return command.run(args);
    return -1;
}
