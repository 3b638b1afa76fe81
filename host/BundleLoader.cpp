/*
 * Finds saver bundles on disk and picks the one a command asks for. bundleSearchPath() lists the
 * folders by priority, discoverBundles() reads the manifest of each ".saver" folder in them, and
 * findBundle() and takeModuleWord() work from that list. A broken bundle is kept with its problem
 * text, so asking for it explains what is wrong, while suggestions and listings leave it out.
 * Nothing is cached: each call reads the environment and the folders again.
 */
#include "BundleLoader.h"

#include "Arguments.h"
#include "DidYouMean.h"
#include "HostError.h"
#include <saverkit/host/FileAccess.h>
#include <saverkit/host/IniFormat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <strings.h>

using namespace saverkit;

namespace fs = std::filesystem;

namespace {

// Module names become file names (settings, rendered pictures): letters, digits, '.', '_'
// and '-', not starting with a dot.
bool isSafeName(const std::string& name)
{
    if (name.empty() || name[0] == '.' || name.size() > 128)
        return false;
    // The unsigned char parameter matters: isalnum is undefined for negative char values.
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

// Reads "[Bundle]" of manifest.ini into `info`, or says in info.problem what is wrong.
void readManifest(BundleInfo& info)
{
    const fs::path file = fs::path(info.path) / "manifest.ini";
    constexpr std::size_t maxManifestBytes = 64 * 1024;
    const FileAccess::Contents contents = FileAccess::readRegularFile(file.string(), maxManifestBytes);
    if (contents.result == FileAccess::Contents::absent || contents.result == FileAccess::Contents::notRegular) {
        info.problem = "no manifest.ini in " + info.path;
        return;
    }
    if (contents.result == FileAccess::Contents::tooLarge) {
        info.problem = file.string() + " is too large to be a manifest";
        return;
    }
    if (contents.result == FileAccess::Contents::failed) {
        info.problem = "cannot read " + file.string() + ": " + contents.problem();
        return;
    }
    // The same INI reading as the settings files: keys of "[Bundle]" come as "Bundle/KEY".
    const std::optional<IniFormat::File> manifest = IniFormat::parse(contents.bytes);
    if (!manifest) {
        info.problem = file.string() + " is not a valid manifest: it is not UTF-8 INI text";
        return;
    }
    // A missing key and an empty value both come back as "", so the check below treats them alike.
    auto value = [&](const std::string& key) {
        const auto found = manifest->values.find("Bundle/" + key);
        return found == manifest->values.end() ? std::string() : found->second;
    };
    // Filled in before the checks, so a bundle refused further down can still be found by its
    // module name.
    info.principalClass = value("PrincipalClass");
    info.moduleName = value("ModuleName");
    info.version = value("Version");
    info.library = value("Library");
    for (const char* key : {"PrincipalClass", "ModuleName", "Version", "Library"})
        if (value(key).empty()) {
            info.problem = file.string() + " has no " + key;
            return;
        }
    // The name check comes first and only one problem is kept. Refusing "/" and ".." stops Library
    // from pointing outside the bundle folder.
    if (!isSafeName(info.moduleName))
        info.problem = file.string() + ": ModuleName " + inQuotes(info.moduleName) + " is not a plain name";
    else if (info.library.find('/') != std::string::npos || info.library == "..")
        info.problem = file.string() + ": Library must be a file name inside the bundle";
}

// Returns "" when the link cannot be read; the caller then skips the folders that depend on the
// program's location.
std::string executablePath()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

std::vector<std::string> bundleSearchPath()
{
    std::vector<std::string> folders;
    if (const char* list = std::getenv("SAVERHOST_SAVERS")) {
        std::string rest = list;
        // Empty entries are dropped: "a::b" yields "a", then skips the colon at position 0, and
        // leaves "b" for the line after the loop.
        for (std::size_t colon; (colon = rest.find(':')) != std::string::npos; rest.erase(0, colon + 1))
            if (colon > 0)
                folders.push_back(rest.substr(0, colon));
        if (!rest.empty())
            folders.push_back(rest);
    }
    const fs::path exe = executablePath();
    std::error_code error;
    // Symbolic links are resolved because the path is compared with /proc/self/exe, which holds a
    // resolved one.
    const fs::path buildTree = fs::weakly_canonical(SAVERHOST_BUILD_TREE, error);
    if (!exe.empty() && !error) {
        // Compares whole path components, so a program in /src/build2 is not taken to be inside
        // /src/build. Reaching the end of buildTree means that all of it is a prefix of exe.
        const auto mismatch = std::mismatch(buildTree.begin(), buildTree.end(), exe.begin(), exe.end());
        if (mismatch.first == buildTree.end())
            folders.push_back(SAVERHOST_BUILD_BUNDLES);
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(std::string(home) + "/.local/share/saverhost/savers");
    if (!exe.empty())
        folders.push_back((exe.parent_path() / SAVERHOST_INSTALLED_BUNDLES).lexically_normal().string());
    return folders;
}

std::vector<BundleInfo> discoverBundles()
{
    std::vector<BundleInfo> bundles;
    std::set<std::string> seen;  // lower-case module names already found
    for (const std::string& folder : bundleSearchPath()) {
        std::error_code error;
        std::vector<fs::path> entries;
        // A folder that is missing or cannot be read adds nothing and is no error. increment()
        // sets error afresh, so a failed is_directory() skips that entry without ending the loop.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".saver" && it->is_directory(error))
                entries.push_back(it->path());
        // Directory order is unspecified; sorting fixes which of two same-named bundles in one
        // folder wins.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& entry : entries) {
            BundleInfo info;
            info.path = entry.string();
            info.folderName = entry.stem().string();
            readManifest(info);
            // A broken manifest may give no module name, so the folder name stands in. It still
            // claims that name: a broken Foo.saver found first hides a later module called "foo".
            std::string key = info.problem.empty() ? info.moduleName : info.folderName;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            if (seen.insert(key).second)
                bundles.push_back(std::move(info));
        }
    }
    return bundles;
}

bool isNamed(const BundleInfo& bundle, const std::string& module)
{
    return sameName(bundle.moduleName, module) || sameName(bundle.folderName, module);
}

BundleInfo findBundle(const std::string& module, const std::vector<std::string>& otherNames)
{
    std::vector<std::string> names = otherNames;
    for (BundleInfo& info : discoverBundles()) {
        if (isNamed(info, module)) {
            // A broken bundle stops the command only when it is the one asked for.
            if (!info.problem.empty())
                throw UsageError(oneLine(info.problem));
            return info;
        }
        // Suggestions offer usable modules only. The list is complete by the throw, since that is
        // reached only after every bundle failed to match.
        if (info.problem.empty())
            names.push_back(info.moduleName);
    }
    throw UsageError("unknown module " + inQuotes(module) + didYouMean(module, names)
                     + " (saverhost list shows the installed ones)");
}

std::string takeModuleWord(Arguments& args)
{
    // Call this after the options are taken, or an option's value may be returned as the module.
    // The folders are searched only when the word is missing.
    if (std::optional<std::string> word = args.takeOptionalPositional())
        return *word;
    std::string names;
    for (const BundleInfo& info : discoverBundles())
        if (info.problem.empty())
            names += (names.empty() ? "" : ", ") + info.moduleName;
    throw UsageError("missing MODULE (" + (names.empty() ? "no module is installed" : "installed: " + names) + ")");
}
