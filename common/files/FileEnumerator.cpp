#include <saverkit/FileEnumerator.h>

#include <filesystem>
#include <system_error>

namespace saverkit {

namespace fs = std::filesystem;

namespace {
// Depth first, each folder's entries followed at once by what lies inside it. A folder that
// cannot be opened or read to the end contributes what was read; the walk goes on.
void walk(const fs::path& folder, const fs::path& relative, std::vector<std::string>& entries)
{
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path name = it->path().filename();
        entries.push_back((relative / name).string());
        std::error_code statusError;
        // symlink_status: a link to a folder is listed but never entered, so loops cannot trap us.
        if (fs::is_directory(it->symlink_status(statusError)) && !statusError)
            walk(it->path(), relative / name, entries);
    }
}
}  // namespace

std::vector<std::string> enumeratorAtPath(const std::string& folder)
{
    std::vector<std::string> entries;
    if (!folder.empty())
        walk(folder, fs::path(), entries);
    return entries;
}

}  // namespace saverkit
