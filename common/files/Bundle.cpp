#include <saverkit/Bundle.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace saverkit {

Bundle Bundle::bundleForClass(const std::type_info& type)
{
    // The type's name string lives in the library that defines the class; the bundle is the
    // folder holding that library. (Not the type_info object itself: a program that names the
    // type may hold a copy of that object, made by the dynamic linker.)
    Dl_info info{};
    if (!dladdr(static_cast<const void*>(type.name()), &info) || !info.dli_fname)
        return Bundle("");
    std::error_code error;
    const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, error);
    return Bundle(PathString::deletingLastPathComponent(error ? info.dli_fname : library.string()));
}

std::string Bundle::resourcePath() const
{
    return PathString::appendingPathComponent(path_, "Resources");
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    if (path_.empty() || name.empty())
        return "";
    const std::string file = type.empty() ? name : name + "." + type;
    const std::string path = PathString::appendingPathComponent(resourcePath(), file);
    std::error_code error;
    return std::filesystem::exists(path, error) ? path : "";
}

namespace {

std::string userSaversFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/saverhost/savers";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/saverhost/savers";
    return "";
}

// The same folder however it is written: a bundle installed in the user's savers folder has its
// neighbour folder there already.
bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code errorA, errorB;
    const std::filesystem::path canonicalA = std::filesystem::weakly_canonical(a, errorA);
    const std::filesystem::path canonicalB = std::filesystem::weakly_canonical(b, errorB);
    return !errorA && !errorB && canonicalA == canonicalB;
}

}  // namespace

std::vector<std::string> Bundle::folderPathsBeside(const std::string& name) const
{
    std::vector<std::string> folders;
    if (!path_.empty())
        folders.push_back(PathString::appendingPathComponent(PathString::deletingLastPathComponent(path_), name));
    if (const std::string user = userSaversFolder(); !user.empty()) {
        const std::string folder = PathString::appendingPathComponent(user, name);
        if (folders.empty() || !sameFolder(folders.front(), folder))
            folders.push_back(folder);
    }
    return folders;
}

}  // namespace saverkit
