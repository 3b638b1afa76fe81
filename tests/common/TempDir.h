#pragma once

#include <functional>
#include <string>

// A fresh folder under the test temp dir, removed with everything in it (whatever its
// permissions) when the test ends. Readable by every user, for tests that drop privileges.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Runs `body` in a child process as a user that the permission bits bind (nobody, when the
// tests run as root, since root ignores them) and returns the child's exit status, or -1.
int runInChildProcess(const std::function<int()>& body, bool dropPrivileges);
