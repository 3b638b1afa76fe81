// The entry of libsaverhost-run.so: `run` by its function's name.
#include "Commands.h"
#include "LibraryEntry.h"
#include "LoadedCommands.h"

namespace {

const LibraryCommand runCommands[] = {{"runCommand", runCommand}};

}  // namespace

extern "C" __attribute__((visibility("default"))) int saverhostRunLiveCommand(const char* function, Arguments& args,
                                                                              const LoadedCommandSetup& setup)
{
    return runLibraryCommand(runCommands, function, args, setup);
}
