#include <saverkit/Bundle.h>

#include <dlfcn.h>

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

}  // namespace saverkit
