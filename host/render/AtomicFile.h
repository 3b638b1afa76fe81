#pragma once

#include <cstddef>
#include <string>

// A new file that appears under its name only once it is complete. It is written as an unnamed
// file in the same folder (a hidden temporary name where the file system has no unnamed files)
// and put in place by commit(), which replaces whatever stands under the name, a symbolic link
// included, without following it. Dropped uncommitted, nothing of it remains; a process killed
// while writing leaves no partial file under the name.
//
// Failures throw std::system_error whose code names the cause (ENOSPC, EACCES, ...).
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    void write(const void* data, std::size_t size);
    // Closes the file (a failed close is a failed write) and puts it under its name.
    void commit();

private:
    void discard();

    std::string path_;
    std::string tempPath_;  // the named temporary file, when unnamed ones are not to be had
    int fd_ = -1;
};
