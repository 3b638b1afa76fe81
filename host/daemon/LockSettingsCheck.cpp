/*
 * Checks the lock settings without running anything. The command is split first, since both later
 * checks need its words: an empty command is fine only without a lock delay, and otherwise the
 * first word is looked up as a program unless the caller waives that.
 */
#include "LockSettingsCheck.h"

#include "CommandWords.h"
#include "HostError.h"
#include "HostSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool isExecutableFile(const std::string& path)
{
    // The file type matters because a folder also passes the X_OK test, where it means permission
    // to enter.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// As execvp looks a program up: a name with a slash is a path, any other is searched in PATH
// (an empty entry meaning the current folder).
bool programFound(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program);
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // For "/bin::/opt" the rounds try "/bin", then "." for the empty entry, then "/opt". The end
    // is tested after the lookup so that the last entry, which has no colon behind it, is tried
    // too.
    for (std::size_t start = 0;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (isExecutableFile((folder.empty() ? "." : folder) + "/" + program))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

}  // namespace

std::string lockSettingsProblem(const HostSettings& settings, bool programMayBeElsewhere)
{
    std::string problem;
    const std::optional<std::vector<std::string>> words = splitCommandWords(settings.lockCommand, problem);
    if (!words)
        return "the lock command " + inQuotes(settings.lockCommand) + " cannot be run: " + problem;
    if (words->empty()) {
        // A negative delay means none is set, while 0 is a delay and needs a command.
        if (settings.lockDelay < 0)
            return {};
        return "a lock delay of " + std::to_string(settings.lockDelay)
            + " s needs a lock command; set \"lockCommand\" first (for example \"loginctl lock-session\")";
    }
    if (!programMayBeElsewhere && !programFound(words->front()))
        return "the lock command's program " + inQuotes(words->front()) + " is not found in PATH";
    return {};
}
