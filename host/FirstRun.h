#pragma once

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
