#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include <saverkit/VersionCheck.h>

#include <cstdio>

using namespace saverkit;

// Prints what the module's options sheet would show, and on standard error the address it
// asked and, when that failed, why. Exit status 0: up to date; 3: a new version is listed;
// 1: the version database could not be reached.
int checkUpdatesCommand(Arguments& args)
{
    const std::string module = takeModuleWord(args);
    args.expectEnd();
    const BundleInfo bundle = findBundle(module);
    std::fprintf(stderr, "saverhost: version database %s\n", displayedURL(VersionCheck::databaseURL()).c_str());
    const VersionCheck::Outcome outcome = VersionCheck::check(bundle.moduleName, bundle.version);
    if (!outcome.failure.empty())
        std::fprintf(stderr, "saverhost: %s\n", outcome.failure.c_str());
    std::printf("%s\n", outcome.message.c_str());
    if (outcome.message == VersionCheck::upToDate)
        return 0;
    return outcome.message == VersionCheck::newVersionAvailable ? 3 : 1;
}
