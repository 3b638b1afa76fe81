#pragma once

#include <filesystem>
#include <string>

// A temporary folder outside the build tree, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct ShellResult {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out;
    std::string err;
};

// Runs `command` with /bin/sh in `folder`, stdin from /dev/null; stdout and stderr collected.
ShellResult shell(const std::string& command, const std::filesystem::path& folder);
// `text` as one shell word.
std::string quoted(const std::string& text);
std::string readText(const std::filesystem::path& file);
