// The entry of libsaverhost-commands.so: its commands by their functions' names.
#include "Commands.h"
#include "LibraryEntry.h"
#include "LoadedCommands.h"

namespace {

// completionCommand is not in this table: it takes the command list and the common options as
// well, so it has an entry function of its own below.
const LibraryCommand libraryCommands[] = {
    {"listCommand", listCommand},
    {"renderCommand", renderCommand},
    {"defaultsCommand", defaultsCommand},
    {"settingsCommand", settingsCommand},
    {"checkUpdatesCommand", checkUpdatesCommand},
};

}  // namespace

// C linkage keeps the exported symbol's name unmangled, so it can be looked up by that plain name.
extern "C" __attribute__((visibility("default"))) int saverhostRunCommand(const char* function, Arguments& args,
                                                                          const LoadedCommandSetup& setup)
{
    return runLibraryCommand(libraryCommands, function, args, setup);
}

extern "C" __attribute__((visibility("default"))) int
saverhostRunCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                       const std::string& commonOptions, const LoadedCommandSetup& setup)
{
    // This path does not go through runLibraryCommand, so it applies the setup itself before the
    // command runs.
    setUpLoadedCommand(setup);
    return completionCommand(args, commands, commonOptions);
}
