#pragma once

class Arguments;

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
int lockCommand(Arguments& args);
int inhibitCommand(Arguments& args);
