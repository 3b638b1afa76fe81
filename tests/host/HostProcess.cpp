/*
 * Starts the saverhost binary as a child process with a controlled environment, gathers what it
 * prints and turns its end into a status. start() builds the environment, connects two pipes and
 * spawns; finish() then empties the pipes, reaps the child and forgets its pid, so one object can
 * run several commands in turn. The pid and the read ends of the pipes are the state the calls
 * share, and the destructor clears up what a test left running.
 */
#include "HostProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TempDir::TempDir()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "saverhost-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Given an error_code, remove_all stores a failure there instead of throwing out of a
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::vector<std::string> TempDir::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

HostProcess::HostProcess(std::string saversPath) : savers_(std::move(saversPath)) {}

HostProcess::~HostProcess()
{
    // Killing and reaping come first: home_ is removed after this body, when the child can no
    // longer write to it.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {outFd_, errFd_})
        if (fd >= 0)
            close(fd);
}

void HostProcess::start(const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    // Names that are set below are left out here, so each appears once. An inherited DISPLAY is
    // dropped only when setEnvironment gave one.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("SAVERHOST_", 0) != 0 && name != "HOME" && name.rfind("XDG_", 0) != 0
            && !extraEnvironment_.count(name))
            env.push_back(entry);
    }
    env.push_back("HOME=" + home_.str());
    env.push_back("XDG_CONFIG_HOME=" + home_.str() + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + home_.str());  // private (0700), as a session's is
    env.push_back("SAVERHOST_SAVERS=" + savers_);
    for (const auto& [name, value] : extraEnvironment_)
        env.push_back(name + "=" + value);

    std::vector<std::string> words{SAVERHOST_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    // argv and envp point into words and env, so neither may change before the spawn.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // The child keeps only its dup2 copies, which lose the close-on-exec flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // If this process kept a write end open, the pipe would never report its end and finish()
    // would wait out its time.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (spawned != 0)
        throw std::runtime_error("cannot start " SAVERHOST_BINARY);
}

void HostProcess::signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

bool HostProcess::running()
{
    // With WNOHANG, waitpid returns 0 at once while the child is alive.
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

HostResult HostProcess::finish(int timeoutMs)
{
    HostResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    // Both pipes are read together: a child that filled one nobody reads would block and never
    // exit.
    while (outFd_ >= 0 || errFd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // poll skips a negative descriptor, so a closed pipe needs no case of its own. revents
        // starts at 0, so an interrupted poll just goes round again.
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        if (poll(fds, 2, int(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A reference, so that the -1 below lands in the member and can end the loop.
            int& fd = i == 0 ? outFd_ : errFd_;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buffer, std::size_t(n));
            else {
                close(fd);
                fd = -1;
            }
        }
    }
    if (timedOut)
        kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

HostResult HostProcess::run(const std::vector<std::string>& args, int timeoutMs)
{
    start(args);
    return finish(timeoutMs);
}
