/*
 * Reads and replaces whole files, creates folders and locks a folder, reporting failures as values
 * or text, not exceptions. An empty error string means success. Replacement goes through a
 * temporary file in the target's own folder: bytes, permissions, sync and close must all succeed
 * before the rename puts it in place. Descriptor closes the file on each early return, and errno
 * is copied or turned into text before another system call can overwrite it.
 */
#include <saverkit/host/FileAccess.h>

#include <saverkit/Bundle.h>

#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace saverkit {

namespace FileAccess {
namespace {

// Sole owner of a file descriptor, so it cannot be copied: two owners would close the same number
// twice, and by then it might belong to another file.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, where a late write error of the file system shows.
    bool close()
    {
        // Gives up ownership before closing, so the destructor does not close again even when this
        // close reports an error.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path)
{
    const std::string folder = PathString::deletingLastPathComponent(path);
    // A bare name such as "a.ini" has no folder part, and an empty path could not be opened, so it
    // becomes ".".
    return folder.empty() ? "." : folder;
}

bool writeAll(int fd, const std::string& bytes)
{
    // write may take only part of the bytes, so the loop resumes at done: if 4096 of 10000 go out,
    // the next call offers the remaining 5904.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller's message.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A new file beside `path` that nobody else has opened: ".<name>.<random>".
int createTemporary(const std::string& path, std::string& temporary)
{
    const std::string name = PathString::lastPathComponent(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return -1;
        // Six random bytes become twelve hex digits plus the terminator. Each snprintf writes two
        // digits and a null that the next one overwrites.
        char suffix[2 * sizeof random + 1];
        for (std::size_t i = 0; i < sizeof random; ++i)
            std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
        temporary = folderOf(path) + "/." + name + "." + suffix;
        // O_EXCL makes open fail when the name exists, even as a symbolic link. Only that failure
        // draws a new name; others go back to the caller with errno set.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

std::string Contents::problem() const
{
    switch (result) {
    case read: return "";
    case absent: return "does not exist";
    case notRegular: return "is not a regular file";
    case tooLarge: return "is too large";
    case failed: break;
    }
    return std::strerror(error);
}

Contents readRegularFile(const std::string& path, std::size_t maxBytes)
{
    Contents contents;
    // Looked at before it is opened: opening a device can already do something.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        contents.error = errno;
        contents.result = errno == ENOENT || errno == ENOTDIR ? Contents::absent : Contents::failed;
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.result = Contents::notRegular;
        return contents;
    }
    // Non-blocking, and checked again once open, in case a FIFO took the file's place.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        contents.error = errno;
        contents.result = errno == ENOENT ? Contents::absent : Contents::failed;
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.result = Contents::notRegular;
        return contents;
    }
    // A file of exactly maxBytes is accepted. This check spares reading a file already known to be
    // too large; the one in the loop catches growth.
    if (std::size_t(info.st_size) > maxBytes) {
        contents.result = Contents::tooLarge;
        return contents;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            contents.error = errno;
            contents.result = Contents::failed;
            return contents;
        }
        if (n == 0)
            break;
        contents.bytes.append(buffer, std::size_t(n));
        if (contents.bytes.size() > maxBytes) {  // it grew while we read
            contents.bytes.clear();
            contents.result = Contents::tooLarge;
            return contents;
        }
    }
    // The permission bits come from the opened file, in the form replaceFile takes as its mode.
    contents.mode = info.st_mode & 07777;
    contents.result = Contents::read;
    return contents;
}

std::string replaceFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::string temporary;
    Descriptor fd(createTemporary(path, temporary));
    if (fd.get() < 0)
        return std::strerror(errno);
    // The order matters: the data is synced and closed before rename exposes it, so a failure up
    // to there leaves the old file untouched. Staying in one folder keeps the rename within one
    // file system. A mode of 0 skips fchmod and keeps what the umask left, for example 0644 from
    // 0666 under umask 022.
    const bool written = writeAll(fd.get(), bytes) && (mode == 0 || ::fchmod(fd.get(), mode) == 0)
        && ::fsync(fd.get()) == 0 && fd.close() && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (written)
        return "";
    // Saved first because unlink may change errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::strerror(error);
}

std::string makeFolders(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? "" : std::strerror(ENOTDIR);
    // Recurses upwards until a folder exists, then creates on the way back: for "a/b/c" with only
    // "a" present, "a/b" is made before "a/b/c". An empty parent ends a relative path, and a
    // parent equal to the folder ends at the root.
    const std::string parent = PathString::deletingLastPathComponent(folder);
    if (!parent.empty() && parent != folder)
        if (std::string error = makeFolders(parent); !error.empty())
            return error;
    // EEXIST counts as success because another process may create the folder between the stat and
    // this call.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return std::strerror(errno);
    return "";
}

FolderLock::FolderLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // A holder that died has let go already; one that hangs must not hang us for good.
    using namespace std::chrono;
    const auto giveUp = steady_clock::now() + seconds(10);
    // Polls without blocking, since a blocking flock could not honour the ten-second limit. A busy
    // lock or a signal leads to another try; other errors end the wait at once.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() > giveUp) {
            error_ = errno == EWOULDBLOCK ? "another process keeps the settings folder locked" : std::strerror(errno);
            return;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // lets go of the lock
}

}  // namespace FileAccess

}  // namespace saverkit
