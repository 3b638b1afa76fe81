#include "FirstRun.h"

#include "FrameDriver.h"
#include "LoadedBundle.h"
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>

using namespace saverkit;

namespace {

// A small screen of its own, as `render` gives one: the view is made, never shown.
void makeHeadlessView(const BundleInfo& bundle)
{
    const Rect frame = makeRect(0, 0, 64, 48);
    HostServices::setScreens({Screen(0, frame)});
    Window window(Screen::mainScreen());
    LoadedBundle loaded(bundle);
    // The defaults stay in memory: the caller saves them, or refuses what it was asked and
    // saves nothing.
    struct SavesHeld {
        SavesHeld() { HostServices::setSavesHeld(true); }
        ~SavesHeld() { HostServices::setSavesHeld(false); }
    } held;
    FrameDriver driver(loaded, frame, false, &window);
}

}  // namespace

void fillStoreAsFirstRun(const BundleInfo& bundle, const ScreenSaverDefaults& store)
{
    if (store.stringForKey("version") == bundle.version)
        return;
    makeHeadlessView(bundle);
}

std::map<std::string, SettingsProbe::Reading> moduleReadings(const BundleInfo& bundle, const ScreenSaverDefaults& store)
{
    SettingsProbe probe(store);
    makeHeadlessView(bundle);
    return probe.readings();
}
