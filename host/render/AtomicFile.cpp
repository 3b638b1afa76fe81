#include "AtomicFile.h"

#include "EndingSignals.h"
#include <saverkit/Bundle.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace saverkit;

namespace {

[[noreturn]] void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

std::string folderOf(const std::string& path)
{
    const std::string folder = PathString::deletingLastPathComponent(path);
    return folder.empty() ? "." : folder;
}

// The mode a plain open(path, O_CREAT, 0666) would give: what a named temporary file is set to.
mode_t newFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = umask(022);
        umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

// A name beside `path` that nothing uses yet, for one link.
std::string unusedTemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return folderOf(path) + "/." + PathString::lastPathComponent(path) + "." + std::to_string(getpid()) + "."
        + std::to_string(counter++);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path))
{
    if (path_.empty() || path_.back() == '/')
        fail(EISDIR, path_);
    fd_ = open(folderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail(errno, path_);
    tempPath_ = folderOf(path_) + "/." + PathString::lastPathComponent(path_) + ".XXXXXX";
    fd_ = mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd_ < 0)
        fail(errno, path_);
    fchmod(fd_, newFileMode());
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!tempPath_.empty())
        unlink(tempPath_.c_str());
    tempPath_.clear();
}

void AtomicFile::write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(written < 0 ? errno : ENOSPC, path_);
        bytes += written;
        size -= std::size_t(written);
    }
}

void AtomicFile::commit()
{
    // Signals that end the process wait while the file is put in place, so that an
    // interrupted render leaves no temporary name behind.
    const EndingSignalsHeld held;
    if (tempPath_.empty()) {
        // An unnamed file gets its name by a link: straight to the name when it is free, else
        // to a temporary name that then replaces what stands there.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST)
                fail(errno, path_);
            tempPath_ = unusedTemporaryName(path_);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                tempPath_.clear();
                fail(errno, path_);
            }
        }
    }
    if (close(fd_) != 0) {
        fd_ = -1;
        fail(errno, path_);
    }
    fd_ = -1;
    if (!tempPath_.empty()) {
        if (rename(tempPath_.c_str(), path_.c_str()) != 0)
            fail(errno, path_);
        tempPath_.clear();
    }
}
