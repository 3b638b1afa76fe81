#pragma once

#include "Process.h"
#include "TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Runs the built saverhost with a clean environment of its own: HOME and XDG_CONFIG_HOME in a
// temporary folder, bundles from `saversPath` ($SAVERHOST_SAVERS), DISPLAY passed through.
class HostProcess {
public:
    explicit HostProcess(std::string saversPath = FIXTURE_SAVERS_DIR);
    ~HostProcess();  // kills the process if it still runs

    // Sets a variable of the process's environment (DISPLAY of a server of the test's own).
    void setEnvironment(const std::string& name, const std::string& value) { extraEnvironment_[name] = value; }
    // Runs the process under a resource limit, as prlimit(1) takes it ("--nofile=9").
    void setLimit(const std::string& prlimitOption) { limits_.push_back(prlimitOption); }

    // Runs to completion (killed after `timeoutMs`).
    ProcessResult run(const std::vector<std::string>& args, int timeoutMs = 60000);

    // Runs a /bin/sh script in the same environment, with saverhost's path as "$1" (for
    // redirections and mounts around it).
    ProcessResult runScript(const std::string& script, int timeoutMs = 60000);

    // Starts in the background; stderr and stdout are collected by finish().
    void start(const std::vector<std::string>& args);
    // `saverhost --config-dir CONFIG daemon EXTRA...`, started in the background.
    void startDaemon(const TempDir& config, const std::vector<std::string>& extra = {});
    // `saverhost --config-dir CONFIG ARGS...`, run to completion.
    ProcessResult runOn(const TempDir& config, const std::vector<std::string>& args, int timeoutMs = 60000);
    // Ends the process as systemd does (SIGTERM) and waits up to `timeoutMs`.
    ProcessResult terminate(int timeoutMs);
    void signal(int signal);
    // Waits up to `timeoutMs`; on time-out kills the process and reports status -1.
    ProcessResult finish(int timeoutMs);
    bool running();
    pid_t pid() const;
    // What the started process has said on stderr so far.
    std::string errSoFar() { return process_ ? process_->errSoFar() : std::string(); }

private:
    std::vector<std::string> environment() const;

    std::string savers_;
    std::map<std::string, std::string> extraEnvironment_;
    std::vector<std::string> limits_;
    TempDir home_;
    std::unique_ptr<ChildProcess> process_;
};
