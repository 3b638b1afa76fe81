/*
 * Opens the file named by --video, turning failures into usage errors, and derives from its path
 * the lower-case extension.
 */
#include "VideoFile.h"

#include "HostError.h"

#include <cctype>
#include <sys/stat.h>
#include <system_error>

AtomicFile openedVideoFile(const std::string& path)
{
    // Found only at the end otherwise, when the finished file cannot take the folder's place.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        throw UsageError("--video " + oneLine(path) + " is a folder");
    try {
        return AtomicFile(path);
    } catch (const std::system_error& error) {
        throw UsageError("--video " + oneLine(path) + ": cannot be written: " + error.code().message());
    }
}

std::string videoExtension(const std::string& path)
{
    const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/clip" gives "", while
    // "out.d/Clip.GIF" gives ".gif".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}
