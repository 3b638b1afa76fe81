#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Names of the entries directly inside, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

struct HostResult {
    int status = -1;  // exit status; -1 when killed by a signal or timed out
    std::string out;
    std::string err;
};

// Runs the built saverhost with a clean environment of its own: HOME and XDG_CONFIG_HOME in a
// temporary folder, bundles from `saversPath` ($SAVERHOST_SAVERS), DISPLAY passed through.
class HostProcess {
public:
    explicit HostProcess(std::string saversPath = FIXTURE_SAVERS_DIR);
    ~HostProcess();  // kills the process if it still runs

    // Sets a variable of the process's environment (DISPLAY of a server of the test's own).
    void setEnvironment(const std::string& name, const std::string& value) { extraEnvironment_[name] = value; }

    // Runs to completion (killed after `timeoutMs`).
    HostResult run(const std::vector<std::string>& args, int timeoutMs = 60000);

    // Starts in the background; stderr and stdout are collected by finish().
    void start(const std::vector<std::string>& args);
    void signal(int signal);
    // Waits up to `timeoutMs`; on time-out kills the process and reports status -1.
    HostResult finish(int timeoutMs);
    bool running();

private:
    std::string savers_;
    std::map<std::string, std::string> extraEnvironment_;
    TempDir home_;
    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
};
