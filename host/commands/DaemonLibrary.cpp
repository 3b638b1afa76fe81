// The entry of libsaverhost-daemon.so: the daemon and the bus-control commands by their
// functions' names.
#include "Commands.h"
#include "LibraryEntry.h"
#include "LoadedCommands.h"

namespace {

const LibraryCommand daemonCommands[] = {
    {"daemonCommand", daemonCommand},         {"statusCommand", statusCommand}, {"activateCommand", activateCommand},
    {"deactivateCommand", deactivateCommand}, {"lockCommand", lockCommand},     {"inhibitCommand", inhibitCommand},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int saverhostRunDaemonCommand(const char* function, Arguments& args,
                                                                                const LoadedCommandSetup& setup)
{
    return runLibraryCommand(daemonCommands, function, args, setup);
}
