#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace saverkit {

// File-system access for files that people and other programs share with us: paths are byte
// strings passed on exactly as given, only regular files are read (a FIFO or a device is never
// opened for reading, so nothing blocks or reads without end), and a file is only ever replaced
// whole.
namespace FileAccess {

struct Contents {
    enum Result { read, absent, notRegular, tooLarge, failed };
    Result result = failed;
    std::string bytes;  // when read
    mode_t mode = 0;    // permission bits, when read
    int error = 0;      // errno, when failed

    // Why the file was not read, in a few words ("is not a regular file"); empty when read.
    std::string problem() const;
};

// The file's bytes when it is a regular file of at most `maxBytes`.
Contents readRegularFile(const std::string& path, std::size_t maxBytes);

// Writes `bytes` to a new file beside `path` with permissions `mode` (0 for the default of a
// new file), flushes it to the disk and renames it over `path`. Returns "" or the cause of the
// failure ("No space left on device"), in which case `path` is as it was and nothing is left.
std::string replaceFile(const std::string& path, const std::string& bytes, mode_t mode);

// Makes `folder` and its missing parents. Returns "" or the cause.
std::string makeFolders(const std::string& folder);

// An exclusive lock on a folder, held while this lives, so that processes that read, change
// and replace a file in it take turns. Waits a few seconds at most for another holder.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace FileAccess

}  // namespace saverkit
