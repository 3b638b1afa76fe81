#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "common/version/VersionCheck.h"

#include <cstdio>

// Prints what the module's options sheet would show. Exit status 0: up to date; 3: a new
// version is listed; 1: the version database could not be reached.
int checkUpdatesCommand(Arguments& args)
{
    const std::string module = args.takePositional("MODULE");
    args.expectEnd();
    const BundleInfo bundle = findBundle(module);
    const std::string message = VersionCheck::checkUpdates(bundle.moduleName, bundle.version);
    std::printf("%s\n", message.c_str());
    if (message == VersionCheck::upToDate)
        return 0;
    return message == VersionCheck::newVersionAvailable ? 3 : 1;
}
