/*
 * Loads the view's settings from the module's defaults store into its fields and writes them back.
 * Reading comes first, then the version check, which on a mismatch puts defaults in place of what
 * was read. The image name has no field here: it travels as return value and argument.
 */
#include "AstrowhirlView.h"

#include <saverkit/ScreenSaverDefaults.h>

using namespace saverkit;

namespace {
constexpr float defaultZoom = -15.0f;
constexpr float defaultTilt = 90.0f;
}  // namespace

std::string AstrowhirlView::readSettings()
{
    ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
    std::string storedVersion = defaults->stringForKey("version");
    startMode = static_cast<std::int32_t>(defaults->integerForKey("startMode"));
    std::string imageName = defaults->stringForKey("image");
    mainScreenOnly = defaults->boolForKey("mainScreenOnly");

    // Out-of-range values take their defaults in memory only; the store keeps what it holds.
    colorMode = static_cast<std::int32_t>(defaults->integerForKey("colorMode", 0, 2, 0));
    // A stored zoom of -50 lies outside -41 to -5 and is read as -15.
    zoom = defaults->floatForKey("zoom", -41.0f, -5.0f, defaultZoom);
    tilt = defaults->floatForKey("tilt", 0.0f, 180.0f, defaultTilt);

    if (storedVersion != version) {
        zoom = defaultZoom;
        tilt = defaultTilt;
        startMode = 0;
        colorMode = 0;
        imageName = builtInImageName;
        mainScreenOnly = false;
        // Stamped here because writeSettings leaves the version out; without it every start would
        // reset the settings again.
        defaults->setObject(version, "version");
        writeSettings(defaults, imageName);
        defaults->synchronize();
    }
    return imageName;
}

void AstrowhirlView::writeSettings(ScreenSaverDefaults* defaults, const std::optional<std::string>& imageName) const
{
    defaults->setInteger(startMode, "startMode");
    defaults->setInteger(colorMode, "colorMode");
    defaults->setFloat(zoom, "zoom");
    defaults->setFloat(tilt, "tilt");
    // Without a name the stored image choice stays untouched.
    if (imageName)
        defaults->setObject(*imageName, "image");
    defaults->setBool(mainScreenOnly, "mainScreenOnly");
}
