#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "HostError.h"

#include <algorithm>
#include <cstdio>

int listCommand(Arguments& args)
{
    args.expectEnd();
    const std::vector<BundleInfo> bundles = discoverBundles();
    std::size_t nameWidth = 6, versionWidth = 7;
    for (const BundleInfo& info : bundles)
        if (info.problem.empty()) {
            nameWidth = std::max(nameWidth, info.moduleName.size());
            versionWidth = std::max(versionWidth, info.version.size());
        }
    bool any = false;
    for (const BundleInfo& info : bundles) {
        if (!info.problem.empty()) {
            std::fprintf(stderr, "saverhost: skipping %s: %s\n", oneLine(info.path).c_str(), oneLine(info.problem).c_str());
            continue;
        }
        if (!any)
            std::printf("%-*s  %-*s  %s\n", int(nameWidth), "module", int(versionWidth), "version", "bundle");
        any = true;
        std::printf("%-*s  %-*s  %s\n", int(nameWidth), info.moduleName.c_str(), int(versionWidth),
                    info.version.c_str(), info.path.c_str());
    }
    if (!any) {
        std::fprintf(stderr, "saverhost: no modules installed; searched:\n");
        for (const std::string& folder : bundleSearchPath())
            std::fprintf(stderr, "  %s\n", folder.c_str());
    }
    return 0;
}
