#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // exit status; -1 when killed by a signal or timed out
    std::string out;
    std::string err;
};

// A program run with stdin from /dev/null, its stdout and stderr collected and no other file
// descriptor of ours. Killed if it still runs when this goes.
class ChildProcess {
public:
    // `words[0]` is the program's path; `environment` is all it gets ("NAME=value" entries).
    ChildProcess(std::vector<std::string> words, std::vector<std::string> environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void signal(int signal);
    bool running();
    pid_t pid() const { return pid_; }
    // What the program has written so far (read without waiting), to wait for a line of it.
    const std::string& outSoFar();
    const std::string& errSoFar();
    // Collects the output until the program ends and closes it, waiting up to `timeoutMs`
    // (forever when negative); on time-out kills the program and reports status -1.
    ProcessResult finish(int timeoutMs);

private:
    // Reads what either pipe has, waiting up to `waitMs` for something (forever when negative).
    void collect(int waitMs);

    pid_t pid_ = -1;
    bool ended_ = false;  // waited for: its pid may belong to another process now
    int status_ = -1;     // its wait status, -1 when unknown
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;  // read so far
};

// This process's environment, as "NAME=value" entries.
std::vector<std::string> currentEnvironment();
// This process's environment with `name` set to `value`.
std::vector<std::string> environmentWith(const std::string& name, const std::string& value);

// Runs `command` with /bin/sh in `folder` (this process's own when empty) in this process's
// environment, to its end.
ProcessResult runShell(const std::string& command, const std::filesystem::path& folder = {});
// `text` as one shell word.
std::string shellQuoted(const std::string& text);

// Runs `body` in a forked child process as a user that the permission bits bind (nobody, when
// the tests run as root, since root ignores them) and returns the child's exit status, or -1.
int runInChildProcess(const std::function<int()>& body, bool dropPrivileges);
