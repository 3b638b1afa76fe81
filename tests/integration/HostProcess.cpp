/*
 * Starts saverhost, or a shell script around it, as a child process with an environment made for
 * the test, and hands back its result. Each launch puts a new ChildProcess into process_; finish()
 * waits for it, takes the result and lets go of it, and run, runOn and terminate are built on
 * that. Environment and limits are read at launch, so they must be set before it.
 */
#include "HostProcess.h"

#include <csignal>

HostProcess::HostProcess(std::string saversPath) : savers_(std::move(saversPath))
{
}

// Members go in reverse order of declaration, so process_ is destroyed before home_, the folder
// the process lives in.
HostProcess::~HostProcess() = default;

std::vector<std::string> HostProcess::environment() const
{
    std::vector<std::string> env;
    for (const std::string& entry : currentEnvironment()) {
        const std::string name = entry.substr(0, entry.find('='));
        // LSAN_OPTIONS passes this filter whenever it is not overridden, so env.back() below is
        // that very entry.
        if (name.rfind("SAVERHOST_", 0) != 0 && name != "HOME" && name.rfind("XDG_", 0) != 0
            && !extraEnvironment_.count(name))
            env.push_back(entry);
        // In the sanitizer build the leak checker lists the suppressions it used on stderr at
        // exit; what the tests read there is saverhost's own.
        if (name == "LSAN_OPTIONS" && !extraEnvironment_.count(name))
            env.back() += ":print_suppressions=0";
    }
    std::map<std::string, std::string> own = {
        {"HOME", home_.str()},
        {"XDG_CONFIG_HOME", home_.str() + "/config"},
        {"XDG_RUNTIME_DIR", home_.str()},  // private (0700), as a session's is
        {"SAVERHOST_SAVERS", savers_},
        // Never the machine's own logind: a test that wants one gives a system bus of its own.
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home_.str() + "/no-system-bus"},
    };
    // The test's own variables come last and replace the defaults above, even HOME.
    for (const auto& [name, value] : extraEnvironment_)
        own[name] = value;
    for (const auto& [name, value] : own)
        env.push_back(name + "=" + value);
    return env;
}

void HostProcess::start(const std::vector<std::string>& args)
{
    std::vector<std::string> words;
    // With the limit "--nofile=9" the words become: /usr/bin/prlimit --nofile=9 -- saverhost ARGS.
    if (!limits_.empty()) {
        words = {"/usr/bin/prlimit"};
        words.insert(words.end(), limits_.begin(), limits_.end());
        words.push_back("--");
    }
    words.push_back(SAVERHOST_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    process_ = std::make_unique<ChildProcess>(std::move(words), environment());
}

ProcessResult HostProcess::runScript(const std::string& script, int timeoutMs)
{
    // The second "sh" becomes $0, which makes the binary's path $1. Limits from setLimit are not
    // applied here.
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", script, "sh", SAVERHOST_BINARY},
                                              environment());
    return finish(timeoutMs);
}

void HostProcess::signal(int signal)
{
    if (process_)
        process_->signal(signal);
}

bool HostProcess::running()
{
    return process_ && process_->running();
}

pid_t HostProcess::pid() const
{
    return process_ ? process_->pid() : -1;
}

ProcessResult HostProcess::finish(int timeoutMs)
{
    if (!process_)
        return {};
    ProcessResult result = process_->finish(timeoutMs);
    // From here running() is false, pid() is -1 and another finish() returns an empty result.
    process_.reset();
    return result;
}

ProcessResult HostProcess::run(const std::vector<std::string>& args, int timeoutMs)
{
    start(args);
    return finish(timeoutMs);
}

void HostProcess::startDaemon(const TempDir& config, const std::vector<std::string>& extra)
{
    std::vector<std::string> args{"--config-dir", config.str(), "daemon"};
    args.insert(args.end(), extra.begin(), extra.end());
    start(args);
}

ProcessResult HostProcess::runOn(const TempDir& config, const std::vector<std::string>& args, int timeoutMs)
{
    std::vector<std::string> all{"--config-dir", config.str()};
    all.insert(all.end(), args.begin(), args.end());
    return run(all, timeoutMs);
}

ProcessResult HostProcess::terminate(int timeoutMs)
{
    signal(SIGTERM);
    return finish(timeoutMs);
}
