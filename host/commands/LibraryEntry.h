#pragma once

#include "LoadedCommands.h"

#include <span>

class Arguments;

// What the entry of each command library does: finds the command by its function's name, sets
// up what the program asked for, and runs it.
struct LibraryCommand {
    const char* function;
    int (*run)(Arguments&);
};

// The config folder given and, when asked, the quit signals caught (then those held since the
// program's start arrive).
void setUpLoadedCommand(const LoadedCommandSetup& setup);

// Runs the command of `commands` named `function` after the setup, or returns -1 when there is none.
int runLibraryCommand(std::span<const LibraryCommand> commands, const char* function, Arguments& args,
                      const LoadedCommandSetup& setup);
