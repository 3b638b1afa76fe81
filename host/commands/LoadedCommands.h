#pragma once

#include <string>
#include <vector>

class Arguments;
struct CompletionCommand;

// Every command but help runs in a library of lib/saverhost/, loaded only when a command runs, so
// that `--version` and `help` map no more than the C++ runtime: the daemon and the bus-control
// commands in libsaverhost-daemon.so (Qt Core, D-Bus, X11), `run` in libsaverhost-run.so (Qt
// Core, X11, EGL: Qt Gui only when it hands a run on another display to the commands library),
// the others in libsaverhost-commands.so.

// The --config-dir given, for the command that runs.
void setCommandsConfigDirectory(std::string folder);
// The command that runs ends cleanly on the quit signals: the library catches them before the
// command starts, and only then lets the signals held since the program's start arrive.
void setCommandsCatchQuitSignals();

// Loads the commands library and runs `function` (the name of its function in commands/Commands.h).
int runLoadedCommand(const char* function, Arguments& args);
// The same for a command of the daemon library, and for `run`.
int runLoadedDaemonCommand(const char* function, Arguments& args);
int runLoadedLiveCommand(const char* function, Arguments& args);
// Loads the commands library and runs `completion` with the program's command table.
int runLoadedCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                        const std::string& commonOptions);

// What the commands library sets up before a command: the config folder (null: the default),
// and the quit signals caught when asked.
struct LoadedCommandSetup {
    const char* configDirectory;
    bool catchQuitSignals;
};

// What the commands library exports: runs the command `function`, or returns -1 when it has no
// such command; and runs `completion`. The daemon library exports saverhostRunDaemonCommand and
// the run library saverhostRunLiveCommand, names of their own, since the commands library links
// them.
extern "C" int saverhostRunCommand(const char* function, Arguments& args, const LoadedCommandSetup& setup);
extern "C" int saverhostRunDaemonCommand(const char* function, Arguments& args, const LoadedCommandSetup& setup);
extern "C" int saverhostRunLiveCommand(const char* function, Arguments& args, const LoadedCommandSetup& setup);
extern "C" int saverhostRunCompletion(Arguments& args, const std::vector<CompletionCommand>& commands,
                                      const std::string& commonOptions, const LoadedCommandSetup& setup);
