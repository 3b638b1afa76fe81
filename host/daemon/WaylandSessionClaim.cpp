#include "WaylandSessionClaim.h"

#include "HostError.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// The lock file of a socket: in the runtime folder, which only its user may enter.
std::string lockPath(const std::string& socket)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string key = socket;
    for (char& c : key)
        if (c == '/')
            c = '_';
    return std::string(runtime && *runtime ? runtime : "/tmp") + "/saverhost-daemon" + key + ".lock";
}

// The PID the holder wrote, 0 when it has not written it yet.
pid_t holderPid(int fd)
{
    char text[32] = {};
    const ssize_t size = pread(fd, text, sizeof text - 1, 0);
    return size > 0 ? pid_t(std::atol(text)) : 0;
}

}  // namespace

WaylandSessionClaim::WaylandSessionClaim(const std::string& socket, bool replace)
{
    const std::string path = lockPath(socket);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw CommandFailure("cannot open " + inQuotes(path) + ": " + std::strerror(errno));
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const pid_t other = holderPid(fd_);
        const std::string who = "the Wayland display " + inQuotes(socket)
                                + (other > 0 ? " (PID " + std::to_string(other) + ")" : "");
        if (!replace) {
            close(fd_);
            throw UsageError("a daemon already runs on " + who + "; --replace takes over");
        }
        if (other > 0)
            kill(other, SIGTERM);
        bool taken = false;
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             !taken && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            taken = flock(fd_, LOCK_EX | LOCK_NB) == 0;
        }
        if (!taken) {
            close(fd_);
            throw CommandFailure("the daemon on " + who + " did not end");
        }
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        close(fd_);
        throw CommandFailure("cannot write " + inQuotes(path) + ": " + std::strerror(errno));
    }
}

WaylandSessionClaim::~WaylandSessionClaim()
{
    close(fd_);
}
