/*
 * Picks the module to show from the bundles discovered anew at each call, so newly installed
 * modules count without a restart.
 */
#include "ModuleChoice.h"

#include "BundleLoader.h"
#include "HostError.h"
#include "HostSettings.h"
#include <saverkit/Log.h>

#include <vector>

using namespace saverkit;

ModuleChoice::ModuleChoice() : generator_(std::random_device{}())
{
}

std::string ModuleChoice::choose(const std::string& wanted)
{
    std::vector<std::string> installed;
    for (const BundleInfo& bundle : discoverBundles()) {
        // A bundle with a problem is passed over even when it is the one named, which then counts
        // as not installed.
        if (!bundle.problem.empty())
            continue;
        if (isNamed(bundle, wanted))
            return bundle.moduleName;
        installed.push_back(bundle.moduleName);
    }
    if (installed.empty()) {
        logMessage("no screen-saver module is installed; the screen stays black");
        return {};
    }
    // The test for "random" comes first, which keeps that word out of the set.
    if (wanted != randomModule && missingSaid_.insert(wanted).second)
        logMessage("module %s is not installed; showing an installed one, picked at random", inQuotes(wanted).c_str());
    // Both ends of the distribution are included, hence the - 1; the list is not empty here.
    return installed[std::uniform_int_distribution<std::size_t>(0, installed.size() - 1)(generator_)];
}
