#pragma once

#include <string>
#include <vector>

class Arguments;

// A command as the command table gives it: its name, usage lines and options text.
struct CompletionCommand {
    std::string name;
    std::string usage;
    std::string options;
};

// One function per saverhost command. Each takes its words apart, throws UsageError for bad
// input (exit status 2) or CommandFailure (exit status 1), and returns the exit status.
int listCommand(Arguments& args);
int runCommand(Arguments& args);
int renderCommand(Arguments& args);
int defaultsCommand(Arguments& args);
int settingsCommand(Arguments& args);
int checkUpdatesCommand(Arguments& args);
int daemonCommand(Arguments& args);
int statusCommand(Arguments& args);
int activateCommand(Arguments& args);
int deactivateCommand(Arguments& args);
// `completion bash|zsh` prints the shell's completion script; the scripts ask `completion
// candidates -- INDEX WORDS...` for the words to offer, found in `commands` and in the common
// options' text.
int completionCommand(Arguments& args, const std::vector<CompletionCommand>& commands,
                      const std::string& commonOptions);
int lockCommand(Arguments& args);
int inhibitCommand(Arguments& args);
