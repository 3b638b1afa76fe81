// saverhost: loads screen-saver bundles and shows them full screen, in a window, in a screen
// locker's window or headless as PNG files; edits their settings.

#include "Arguments.h"
#include "DidYouMean.h"
#include "EndingSignals.h"
#include "HostError.h"
#include "commands/Commands.h"
#include "commands/LoadedCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct CommandEntry {
    const char* name;
    int (*function)(Arguments&);
    const char* usage;
    const char* options = nullptr;          // one line per option, with its default; shown by its help
    bool endsCleanlyOnQuitSignals = false;  // status 0 on SIGTERM, SIGINT and SIGHUP (QuitSignals)
};

int helpCommand(Arguments& args);
int completionEntry(Arguments& args);

const CommandEntry commands[] = {
    {"list", listCommand, "list [--verbose]         installed modules, their versions and bundles",
     "--verbose                also the screens, and which get a view in a full-screen run\n"
     "                         (default: the modules only)"},
    {"run", runCommand,
     "run MODULE [--window | --window-id ID] [--fps N] [--seed N]\n"
     "                         full screen on every monitor (any key or mouse movement ends it),\n"
     "                         in a window, or inside an existing X11 window (a screen locker's)",
     "--window                 in an ordinary window (default: full screen on every monitor)\n"
     "--window-id ID           inside the X11 window ID, decimal or 0x hexadecimal\n"
     "--fps N                  frames per second, 0.1 to 1000 (default 30)\n"
     "--seed N                 the same picture at every start, 0 to 4294967295\n"
     "                         (default: a new picture at every start)",
     true},
    {"render", renderCommand,
     "render MODULE [--size WxH] [--frames N] [--fps F] [--every K] [--seed S] [--out DIR]\n"
     "              [--video FILE]\n"
     "                         headless, on a virtual clock: PNG files every K frames and the last\n"
     "                         (defaults: 800x600, 300 frames, 30 fps, only the last, current folder)",
     "--size WxH               picture size in pixels (default 800x600)\n"
     "--frames N               frames to render, at least 1 (default 300)\n"
     "--fps F                  frames per second of the virtual clock, 0.1 to 1000 (default 30)\n"
     "--every K                also a PNG file every K frames, K at least 1 (default: only the last)\n"
     "--seed S                 the same picture every time, 0 to 4294967295\n"
     "                         (default: a new picture every time)\n"
     "--out DIR                folder for the PNG files (default: the current folder)\n"
     "--video FILE             also every frame as one animation (.webm, .mp4, .gif or .apng);\n"
     "                         then PNG files only with --every"},
    {"defaults", defaultsCommand,
     "defaults read MODULE [KEY]\n"
     "defaults write MODULE KEY [-string|-int|-float|-bool] VALUE [-force]\n"
     "defaults delete MODULE [KEY]\n"
     "                         a module's settings store; without a type a value is read as its\n"
     "                         key's type; MODULE saverhost is the daemon's own (saverhost.ini)",
     "-string, -int, -float, -bool\n"
     "                         the type of the value written (default: the key's own type)\n"
     "-force                   write a lock command whose program is not found in this PATH\n"
     "                         (default: refuse it)"},
    {"settings", settingsCommand, "settings [MODULE]        module list, live preview, Options… and Test", nullptr,
     true},
    {"check-updates", checkUpdatesCommand,
     "check-updates MODULE     whether a newer version of the module exists, as its options sheet\n"
     "                         says it (exit status 0 up to date, 3 newer version, 1 no answer)"},
    {"daemon", daemonCommand,
     "daemon [--replace]       the screen saver of this X display: starts the saver when the user\n"
     "                         is idle (settings in saverhost.ini)",
     "--replace                take over from the daemon that runs on this display\n"
     "                         (default: refuse to start while one runs)",
     true},
    {"status", statusCommand, "status                   whether the daemon shows the saver, its module and inhibits"},
    {"activate", activateCommand, "activate                 the daemon starts the saver now"},
    {"deactivate", deactivateCommand, "deactivate               the daemon ends the saver now"},
    {"lock", lockCommand, "lock                     the daemon locks the screen now, with its lockCommand"},
    {"inhibit", inhibitCommand,
     "inhibit [--why TEXT] -- COMMAND...\n"
     "                         runs COMMAND with the screen saver kept away until it ends, and\n"
     "                         passes its exit status on",
     "--why TEXT               the reason the saver's status shows (default: the command line)"},
    {"help", helpCommand, "help [COMMAND]           these lines, or one command's options and their defaults"},
    {"completion", completionEntry,
     "completion bash|zsh      the shell's completion script (the package installs both where\n"
     "                         bash-completion and zsh find them)"},
};

const char* const commonOptions = "  --config-dir DIR         where settings live (default $SAVERHOST_CONFIG_DIR,\n"
                                  "                           else $XDG_CONFIG_HOME/saverhost, ~/.config/saverhost)\n"
                                  "  --help (-h), --version (-V, -v)\n";

int completionEntry(Arguments& args)
{
    std::vector<CompletionCommand> all;
    for (const CommandEntry& command : commands)
        all.push_back({command.name, command.usage, command.options ? command.options : ""});
    return runLoadedCompletion(args, all, commonOptions);
}

// Each line of a command's usage indented by two, so that its forms and its description lines
// stand in the columns of the other commands'.
void printIndented(std::FILE* to, const char* usage)
{
    // Walks the text in place. For "a\nbc" the first pass prints one character and steps over two;
    // the second finds no newline, prints two characters and lands on the terminating zero. An
    // empty text prints nothing, and a newline at the very end adds no blank line.
    for (const char* line = usage; *line;) {
        const char* end = std::strchr(line, '\n');
        const int length = end ? int(end - line) : int(std::strlen(line));
        // The precision ends the output at the newline, since the piece itself is not
        // zero-terminated there.
        std::fprintf(to, "  %.*s\n", length, line);
        line += length + (end ? 1 : 0);
    }
}

void printCommonOptions(std::FILE* to)
{
    std::fprintf(to, "\ncommon options:\n%s", commonOptions);
}

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing.
void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: saverhost COMMAND [options]\n\ncommands:\n");
    for (const CommandEntry& command : commands)
        printIndented(to, command.usage);
    printCommonOptions(to);
    std::fprintf(to,
                 "\nbundles are searched in $SAVERHOST_SAVERS (colon-separated), the build tree when run\n"
                 "from it, ~/.local/share/saverhost/savers and the install prefix, in that order.\n");
}

void printCommandHelp(const CommandEntry& command)
{
    std::printf("usage of saverhost %s:\n", command.name);
    printIndented(stdout, command.usage);
    if (command.options) {
        std::printf("\noptions:\n");
        printIndented(stdout, command.options);
    }
    printCommonOptions(stdout);
}

// Only an exact name matches; "rend" does not find render. The reference points into the static
// table and so stays valid for the whole run.
const CommandEntry& findCommand(const std::string& name)
{
    std::vector<std::string> names;
    for (const CommandEntry& command : commands) {
        if (name == command.name)
            return command;
        // When the loop ends without a match, the vector holds the full list of names for the
        // suggestion in the error.
        names.push_back(command.name);
    }
    throw UsageError("unknown command " + inQuotes(name) + didYouMean(name, names)
                     + " (saverhost help lists the commands)");
}

int helpCommand(Arguments& args)
{
    const std::optional<std::string> name = args.takeOptionalPositional();
    args.expectEnd();
    // An unknown name throws UsageError from findCommand, so "help foo" ends with status 2, just
    // as "foo" does.
    if (!name)
        printUsage(stdout);
    else
        printCommandHelp(findCommand(*name));
    return 0;
}

// `startUp` holds the quit signals that came while the process started, until the command
// is known: the commands that end cleanly on them catch them first (in their library, which
// is loaded meanwhile), the others let them act.
int dispatch(int& argc, char** argv, std::optional<EndingSignalsHeld>& startUp)
{
    Arguments all(std::vector<std::string>(argv + 1, argv + argc), argc, argv);
    const bool help = all.takeFlag("--help") || all.takeFlag("-h");
    if (all.takeFlag("--version") || all.takeFlag("-V") || all.takeFlag("-v")) {
        std::printf("saverhost %s\n", SAVERHOST_VERSION);
        return 0;
    }
    if (std::optional<std::string> dir = all.takeOption("--config-dir")) {
        if (dir->empty())
            throw UsageError("--config-dir needs a folder");
        setCommandsConfigDirectory(*dir);
    }
    std::optional<std::string> name = all.takeLeadingWord();
    if (!name) {
        all.expectEnd();  // an option where the command belongs
        printUsage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const CommandEntry& command = findCommand(*name);
    // Those that end cleanly on the signals catch them once their library is loaded, and the
    // signals stay held until then; the others let them act from here on.
    if (command.endsCleanlyOnQuitSignals && !help)
        setCommandsCatchQuitSignals();
    else
        startUp.reset();
    if (help) {
        printCommandHelp(command);
        return 0;
    }
    return command.function(all);
}

// Output that did not arrive (a full disk, a closed pipe) makes the command fail, whatever it
// printed: one line, exit status 1. `status` is what the command returned.
int checkStandardOutput(int status)
{
    // Cleared so that a value left by some earlier call is not reported as the cause.
    errno = 0;
    // fflush tells of what was still buffered; ferror also remembers a write that failed earlier,
    // while the command was printing. In that case fflush may succeed and errno stay 0, which is
    // why the message has a fallback text.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "saverhost: cannot write standard output: %s\n",
                 errno ? std::strerror(errno) : "a write failed");
    // A status that is already nonzero is kept: 0 becomes 1, while 3 stays 3.
    return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything else: a signal sent a moment after the start must not end a run, whose
    // status on it is 0, by the signal's own default action.
    std::optional<EndingSignalsHeld> startUp(std::in_place);
    try {
        return checkStandardOutput(dispatch(argc, argv, startUp));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "saverhost: %s\n", error.what());
        return 2;
    } catch (const CommandFailure& error) {
        std::fprintf(stderr, "saverhost: %s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "saverhost: out of memory\n");
        return 1;
    } catch (const std::system_error& error) {
        // A thread that cannot start (no room for its stack) says "Resource temporarily unavailable".
        const bool noMemory
            = error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory;
        std::fprintf(stderr, "saverhost: %s\n", noMemory ? "out of memory" : error.what());
        return 1;
    }
}
