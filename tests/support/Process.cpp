/*
 * Runs programs with posix_spawn and gathers what they write through one pipe for stdout and one
 * for stderr. Reading is done in collect alone; finish repeats it until both pipes have closed and
 * then reaps the process. running reaps as well, so ended_ records that the pid has been given up
 * and must be neither waited for nor signalled again. The free functions build on this for shell
 * commands, and on a plain fork to run a function in a child.
 */
#include "Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A program that calls exit(3) gives 3, and one killed by a signal gives -1. The unknown wait
// status -1 does not read as a normal exit either, so it stays -1.
int exitStatus(int waitStatus)
{
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> words, std::vector<std::string> environment)
{
    // These point into the by-value parameters, which must stay unchanged until the spawn.
    std::vector<char*> argv, envp;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    // Close-on-exec keeps the pipe ends out of other programs started meanwhile; the copies made
    // by dup2 below do not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing else of ours (or of whoever started the tests) leaks into the program: a test that
    // limits its file descriptors counts on the three standard ones alone.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading would never meet the end of the output and
    // finish would not return.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    // The destructor does not run when a constructor throws, so the read ends are closed here.
    if (spawned != 0) {
        pid_ = -1;
        close(outFd_);
        close(errFd_);
        throw std::runtime_error("cannot start " + words[0]);
    }
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {outFd_, errFd_})
        if (fd >= 0)
            close(fd);
}

void ChildProcess::signal(int signal)
{
    if (running())
        kill(pid_, signal);
}

// Not a mere query: when the program has ended, this reaps it and stores its wait status for
// finish.
bool ChildProcess::running()
{
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    const pid_t waited = waitpid(pid_, &status, WNOHANG);
    if (waited == 0)
        return true;
    // Ended, or not ours to wait for any more: either way its pid must not be signalled again.
    ended_ = true;
    status_ = waited == pid_ ? status : -1;
    return false;
}

void ChildProcess::collect(int waitMs)
{
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    // An interrupted poll also returns here; finish simply calls again with the time that is left.
    if (poll(fds, 2, waitMs) < 0)
        return;
    for (int i = 0; i < 2; ++i) {
        int& fd = i == 0 ? outFd_ : errFd_;
        if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[4096];
        // Takes at most 4096 bytes from each pipe per call, so outSoFar and errSoFar may need
        // several calls to catch up with a long output.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            (i == 0 ? out_ : err_).append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR) {
            close(fd);
            fd = -1;
        }
    }
}

const std::string& ChildProcess::outSoFar()
{
    collect(0);
    return out_;
}

const std::string& ChildProcess::errSoFar()
{
    collect(0);
    return err_;
}

ProcessResult ChildProcess::finish(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    // Waits for the pipes to close, not for the process, so a background process that inherited
    // them holds this up too. Reading all along keeps a program from blocking on a full pipe.
    while (outFd_ >= 0 || errFd_ >= 0) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            wait = int(left.count());
        }
        collect(wait);
    }
    // running may find that the program has just ended and reap it; the wait below is then
    // skipped. The result is still reported as timed out.
    if (timedOut && running())
        kill(pid_, SIGKILL);
    if (!ended_ && pid_ > 0) {
        int status = 0;
        ended_ = true;
        status_ = waitpid(pid_, &status, 0) == pid_ ? status : -1;
    }
    ProcessResult result;
    result.status = timedOut ? -1 : exitStatus(status_);
    result.out = std::move(out_);
    result.err = std::move(err_);
    out_.clear();
    err_.clear();
    return result;
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.push_back(*e);
    return entries;
}

std::vector<std::string> environmentWith(const std::string& name, const std::string& value)
{
    std::vector<std::string> entries;
    // The comparison includes the equals sign, so setting PATH leaves an entry like PATHS=x in
    // place.
    for (std::string& entry : currentEnvironment())
        if (entry.compare(0, name.size() + 1, name + "=") != 0)
            entries.push_back(std::move(entry));
    entries.push_back(name + "=" + value);
    return entries;
}

std::string shellQuoted(const std::string& text)
{
    std::string word = "'";
    // A quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'.
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

ProcessResult runShell(const std::string& command, const std::filesystem::path& folder)
{
    // The parentheses make the whole command depend on the cd: with "a; b", neither part runs if
    // the folder cannot be entered.
    const std::string line
        = folder.empty() ? command : "cd " + shellQuoted(folder.string()) + " && ( " + command + " )";
    return ChildProcess({"/bin/sh", "-c", line}, currentEnvironment()).finish(-1);
}

int runInChildProcess(const std::function<int()>& body, bool dropPrivileges)
{
    // Text still in stdio buffers would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Status 120 reports that the change failed and the body never ran.
        if (dropPrivileges && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(120);
        // _exit leaves out the exit handlers and static destructors inherited from the parent.
        // Only the low eight bits of the body's value survive, so 256 would read as 0.
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return exitStatus(status);
}
