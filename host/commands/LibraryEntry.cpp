/*
 * Matches the requested name against a command library's table, and only on a match applies the
 * setup and hands over to the command, whose status it returns.
 */
#include "LibraryEntry.h"

#include "EndingSignals.h"
#include "run/QuitSignals.h"
#include <saverkit/host/HostServices.h>

#include <cstring>

void setUpLoadedCommand(const LoadedCommandSetup& setup)
{
    if (setup.configDirectory)
        saverkit::HostServices::setConfigDirectory(setup.configDirectory);
    if (setup.catchQuitSignals) {
        // Caught from here on; those that came while the program started arrive now.
        QuitSignals::catchSignals();
        releaseEndingSignals();
    }
}

int runLibraryCommand(std::span<const LibraryCommand> commands, const char* function, Arguments& args,
                      const LoadedCommandSetup& setup)
{
    for (const LibraryCommand& command : commands)
        if (std::strcmp(command.function, function) == 0) {
            setUpLoadedCommand(setup);
            return command.run(args);
        }
    // A negative result means the name is unknown, so commands must return 0 or more.
    return -1;
}
