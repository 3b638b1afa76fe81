// saverhost: loads screen-saver bundles and shows them full screen, in a window, in a screen
// locker's window or headless as PNG files; edits their settings.

#include "Arguments.h"
#include "HostError.h"
#include "commands/Commands.h"
#include "common/ScreenSaverDefaults.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CommandEntry {
    const char* name;
    int (*function)(Arguments&);
    const char* usage;
};

const CommandEntry commands[] = {
    {"list", listCommand,
     "list [--verbose]         installed modules, their versions and bundles; with --verbose\n"
     "                         also the screens, and which get a view in a full-screen run"},
    {"run", runCommand,
     "run MODULE [--window | --window-id ID] [--fps N] [--seed N]\n"
     "                         full screen on every monitor (any key or mouse movement ends it),\n"
     "                         in a window, or inside an existing X11 window (a screen locker's)"},
    {"render", renderCommand,
     "render MODULE [--size WxH] [--frames N] [--fps F] [--every K] [--seed S] [--out DIR]\n"
     "                         headless, on a virtual clock: PNG files every K frames and the last\n"
     "                         (defaults: 800x600, 300 frames, 30 fps, only the last, current folder)"},
    {"defaults", defaultsCommand,
     "defaults read MODULE [KEY]\n"
     "defaults write MODULE KEY [-string|-int|-float|-bool] VALUE\n"
     "defaults delete MODULE [KEY]\n"
     "                         a module's settings store; without a type a value is stored as typed"},
    {"settings", settingsCommand, "settings [MODULE]        module list, live preview, Options… and Test"},
    {"check-updates", checkUpdatesCommand,
     "check-updates MODULE     whether a newer version of the module exists, as its options sheet\n"
     "                         says it (exit status 0 up to date, 3 newer version, 1 no answer)"},
};

// Each line of a command's usage indented by two, so that its forms and its description lines
// stand in the columns of the other commands'.
void printIndented(std::FILE* to, const char* usage)
{
    for (const char* line = usage; *line;) {
        const char* end = std::strchr(line, '\n');
        const int length = end ? int(end - line) : int(std::strlen(line));
        std::fprintf(to, "  %.*s\n", length, line);
        line += length + (end ? 1 : 0);
    }
}

void printUsage(std::FILE* to)
{
    std::fprintf(to, "usage: saverhost COMMAND [options]\n\ncommands:\n");
    for (const CommandEntry& command : commands)
        printIndented(to, command.usage);
    std::fprintf(to,
                 "\ncommon options:\n"
                 "  --config-dir DIR         where settings live (default $SAVERHOST_CONFIG_DIR,\n"
                 "                           else $XDG_CONFIG_HOME/saverhost, ~/.config/saverhost)\n"
                 "  --help, --version\n"
                 "\nbundles are searched in $SAVERHOST_SAVERS (colon-separated), the build tree when run\n"
                 "from it, ~/.local/share/saverhost/savers and the install prefix, in that order.\n");
}

const CommandEntry* findCommand(const std::string& name)
{
    for (const CommandEntry& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

int dispatch(int& argc, char** argv)
{
    Arguments all(std::vector<std::string>(argv + 1, argv + argc), argc, argv);
    const bool help = all.takeFlag("--help") || all.takeFlag("-h");
    if (all.takeFlag("--version")) {
        std::printf("saverhost %s\n", SAVERHOST_VERSION);
        return 0;
    }
    if (std::optional<std::string> dir = all.takeOption("--config-dir")) {
        if (dir->empty())
            throw UsageError("--config-dir needs a folder");
        ScreenSaverDefaults::setConfigDirectory(*dir);
    }
    std::optional<std::string> name = all.takeLeadingWord();
    if (!name) {
        printUsage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const CommandEntry* command = findCommand(*name);
    if (!command)
        throw UsageError("unknown command " + inQuotes(*name) + " (saverhost --help lists them)");
    if (help) {
        std::printf("usage of saverhost %s:\n", command->name);
        printIndented(stdout, command->usage);
        return 0;
    }
    return command->function(all);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return dispatch(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "saverhost: %s\n", error.what());
        return 2;
    } catch (const CommandFailure& error) {
        std::fprintf(stderr, "saverhost: %s\n", error.what());
        return 1;
    }
}
