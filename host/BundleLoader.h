#pragma once

class Arguments;

#include <string>
#include <vector>

// A bundle folder "<Name>.saver" found on the search path, with what its manifest says.
struct BundleInfo {
    std::string path;        // the bundle folder
    std::string folderName;  // "<Name>" of "<Name>.saver"
    std::string principalClass;
    std::string moduleName;
    std::string version;
    std::string library;  // file name inside the bundle folder
    std::string problem;  // why the bundle cannot be used; empty when it can
};

// Folders searched for bundles, first one winning when two hold the same module:
//   1. each folder of $SAVERHOST_SAVERS (colon-separated), in order;
//   2. the build tree's bundles, when saverhost itself runs from that build tree;
//   3. ~/.local/share/saverhost/savers;
//   4. <prefix>/lib/saverhost/savers beside the installed program.
std::vector<std::string> bundleSearchPath();

// Every bundle on the search path, in search order, one per module (the first found).
std::vector<BundleInfo> discoverBundles();

// Whether `module` names the bundle: its module name or bundle name, letter case ignored.
bool isNamed(const BundleInfo& bundle, const std::string& module);

// The bundle for a module, by module name or bundle name (letter case ignored). Throws
// UsageError for an unknown module or a bundle whose manifest is missing or broken; the "did
// you mean" of an unknown one also weighs `otherNames`, words the caller takes besides modules.
BundleInfo findBundle(const std::string& module, const std::vector<std::string>& otherNames = {});

// The module word of a command (`run MODULE`); when it is missing, a UsageError that names
// the installed modules, so the next try can pick one.
std::string takeModuleWord(Arguments& args);
