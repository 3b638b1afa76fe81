/*
 * Keeps one daemon per Wayland socket with a lock file, and carries the request to give way from
 * one daemon to the next. The lock alone says whether a daemon runs; the PID in the file only says
 * whom to signal. A claim takes the lock, waiting for the holder to go if told to replace it, then
 * installs the SIGUSR1 handler and writes its PID last. The handler passes the signal through an
 * eventfd to a notifier, which emits replaced() from the event loop.
 */
#include "WaylandSessionClaim.h"

#include "HostError.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// The lock file of a socket: in the runtime folder, which only its user may enter.
std::string lockPath(const std::string& socket)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string key = socket;
    // Slashes would make folders of the name: /run/user/1000/wayland-0 becomes
    // _run_user_1000_wayland-0, which follows "saverhost-daemon" in the file name.
    for (char& c : key)
        if (c == '/')
            c = '_';
    return std::string(runtime && *runtime ? runtime : "/tmp") + "/saverhost-daemon" + key + ".lock";
}

// An open file description's own lock of the whole file: freed when the daemon's descriptor
// closes, and others can ask whether it is held without taking it.
bool lockWhole(int fd)
{
    // Zeroed, l_len of 0 reaches to the end of the file however it grows, and l_pid is 0, as the
    // F_OFD commands demand.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool heldByAnother(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // The kernel overwrites the struct with a conflicting lock, or sets l_type to F_UNLCK when
    // there is none. A query that fails counts as not held.
    return fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

// The PID the holder wrote, 0 when it has not written it yet.
pid_t holderPid(int fd)
{
    char text[32] = {};
    // One byte less than the buffer, so the text stays terminated; atol stops at the newline after
    // the PID.
    const ssize_t size = pread(fd, text, sizeof text - 1, 0);
    return size > 0 ? pid_t(std::atol(text)) : 0;
}

// Where the signal of a daemon taking over is passed to the event loop.
int replacedEvent = -1;

void onReplaceSignal(int)
{
    // Only write() is called here, as a signal handler may interrupt anything. The eventfd adds
    // the values up, so several signals before the loop reads them give one replaced().
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(replacedEvent, &one, sizeof one);
}

}  // namespace

bool inWaylandSession()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return (display && *display) || (session && std::strcmp(session, "wayland") == 0);
}

std::string waylandSocketPath()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const std::string display = name && *name ? name : "wayland-0";
    if (display.front() == '/')
        return display;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return std::string(runtime ? runtime : "") + "/" + display;
}

pid_t runningWaylandDaemon(const std::string& socket)
{
    // Without O_CREAT, asking leaves no file behind; a file that cannot be opened counts as no
    // daemon.
    const int fd = open(lockPath(socket).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    pid_t pid = 0;
    if (heldByAnother(fd)) {
        pid = holderPid(fd);
        pid = pid > 0 ? pid : -1;
    }
    close(fd);
    return pid;
}

WaylandSessionClaim::WaylandSessionClaim(const std::string& socket, bool replace)
{
    const std::string path = lockPath(socket);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw CommandFailure("cannot open " + inQuotes(path) + ": " + std::strerror(errno));
    if (!lockWhole(fd_)) {
        const pid_t other = holderPid(fd_);
        const std::string who
            = "the Wayland display " + inQuotes(socket) + (other > 0 ? " (PID " + std::to_string(other) + ")" : "");
        if (!replace) {
            close(fd_);
            throw UsageError("a daemon already runs on " + who + "; --replace takes over");
        }
        if (other > 0)
            kill(other, SIGUSR1);
        bool taken = false;
        // Tries again every 20 ms for up to 5 seconds, as the lock comes free only once the other
        // daemon's descriptor is closed.
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             !taken && std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            taken = lockWhole(fd_);
        }
        if (!taken) {
            close(fd_);
            throw CommandFailure("the daemon on " + who + " did not end");
        }
    }
    // Ready for the signal before the PID that others send it to is there.
    if (replacedEvent < 0)
        replacedEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(replacedEvent, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t count = 0;
        // Reading sets the eventfd's counter back to zero; otherwise it would stay readable and
        // the notifier would fire again and again.
        if (read(replacedEvent, &count, sizeof count) == sizeof count)
            emit replaced();
    });
    struct sigaction action {};
    action.sa_handler = onReplaceSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    const std::string pid = std::to_string(getpid()) + "\n";
    // Emptied first, so that no digits of an earlier, longer PID remain. A reader that comes
    // between the two calls finds no PID, which runningWaylandDaemon() reports as -1.
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        close(fd_);
        throw CommandFailure("cannot write " + inQuotes(path) + ": " + std::strerror(errno));
    }
}

WaylandSessionClaim::~WaylandSessionClaim()
{
    signal(SIGUSR1, SIG_DFL);
    notifier_.reset();
    // Closed last: this drops the lock that a daemon taking over is waiting for.
    close(fd_);
}
