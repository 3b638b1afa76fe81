#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace saverkit {

// A module bundle on disk: "<Name>.saver/" holding the library, manifest.ini and Resources/.
class Bundle {
public:
    // The bundle whose library defines the class (found from the library the type lives in).
    static Bundle bundleForClass(const std::type_info& type);
    explicit Bundle(std::string bundlePath) : path_(std::move(bundlePath)) {}

    const std::string& bundlePath() const { return path_; }
    std::string resourcePath() const;
    // Full path of Resources/<name>.<type>, or "" when there is no such file.
    std::string pathForResource(const std::string& name, const std::string& type) const;
    // Where a folder of the user's additions to the bundle ("AstrowhirlImages") is looked up,
    // in this order: beside the bundle, then in the user's own savers folder
    // ($XDG_DATA_HOME/saverhost/savers, else ~/.local/share/saverhost/savers), which needs no
    // root and is not the package's. A folder that is both is named once.
    std::vector<std::string> folderPathsBeside(const std::string& name) const;

private:
    std::string path_;
};

// Path-string operations, as the modules use them.
namespace PathString {
std::string deletingLastPathComponent(const std::string& path);
std::string appendingPathComponent(const std::string& path, const std::string& component);
std::string lastPathComponent(const std::string& path);
std::string pathExtension(const std::string& path);
std::string deletingPathExtension(const std::string& path);
}  // namespace PathString

}  // namespace saverkit
