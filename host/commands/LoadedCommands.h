#pragma once

#include <string>

class Arguments;

// Every command but help runs in libsaverhost-commands.so (lib/saverhost/), loaded only when a
// command runs, so that `--version` and `help` map no more than the C++ runtime.

// The --config-dir given, for the command that runs.
void setCommandsConfigDirectory(std::string folder);

// Loads the commands library and runs `function` (the name of its function in commands/Commands.h).
int runLoadedCommand(const char* function, Arguments& args);

// What the commands library exports: runs the command `function` with the config folder
// (null: the default), or returns -1 when it has no such command.
extern "C" int saverhostRunCommand(const char* function, Arguments& args, const char* configDirectory);
