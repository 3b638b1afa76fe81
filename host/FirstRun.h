#pragma once

#include <saverkit/host/SettingsProbe.h>

#include <map>
#include <string>

struct BundleInfo;
namespace saverkit {
class ScreenSaverDefaults;
}

// Gives a module's store what the module's own first run writes, when the store does not yet
// carry the module's version stamp: the module makes one view, headless, and its own code
// writes its defaults. A value stored afterwards is then kept by the next run instead of being
// replaced by those defaults. The defaults stay in the store's memory until its next
// synchronize(), so that a caller that refuses what it was asked leaves the file as it was.
// Throws UsageError when the bundle cannot make a view.
void fillStoreAsFirstRun(const BundleInfo& bundle, const saverkit::ScreenSaverDefaults& store);

// The keys the module defines, whatever the store holds now: each key it reads when it makes a
// view, with the type it reads it as and the value it takes from the store as it is in memory.
// Nothing is saved meanwhile; a first run's defaults stay in the store's memory. Empty for a
// module that reads no settings.
std::map<std::string, saverkit::SettingsProbe::Reading> moduleReadings(const BundleInfo& bundle,
                                                                       const saverkit::ScreenSaverDefaults& store);
