/*
 * Loads the saver's settings into the view's fields and writes them back. readSettings replaces
 * unusable values, then resets everything if the stored version differs from this one. The image
 * name is returned rather than kept, because only buildImageList can turn it into an index.
 */
#include "AstrowhirlView.h"

#include <saverkit/ScreenSaverDefaults.h>

using namespace saverkit;

namespace {
constexpr float defaultZoom = -15.0f;
// At 90 degrees the orbits face the viewer; at 0 they are seen edge-on.
constexpr float defaultTilt = 90.0f;
}  // namespace

std::string AstrowhirlView::readSettings()
{
    ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
    std::string storedVersion = defaults->stringForKey("version");
    startMode = static_cast<std::int32_t>(defaults->integerForKey("startMode"));
    // Checked as a long before it is narrowed, so 4294967297 becomes 0 instead of wrapping to 1.
    long storedColorMode = defaults->integerForKey("colorMode");
    std::string imageName = defaults->stringForKey("image");
    mainScreenOnly = defaults->boolForKey("mainScreenOnly");

    // Out-of-range values take their defaults in memory only; the store keeps what it holds.
    // The comparisons are written so that a NaN fails them.
    colorMode = storedColorMode >= 0 && storedColorMode <= 2 ? static_cast<std::int32_t>(storedColorMode) : 0;
    // A stored 0 is out of range here and becomes -15, whereas a tilt of 0 is valid.
    zoom = defaults->floatForKey("zoom");
    if (!(zoom >= -41.0f && zoom <= -5.0f))
        zoom = defaultZoom;
    tilt = defaults->floatForKey("tilt");
    if (!(tilt >= 0.0f && tilt <= 180.0f))
        tilt = defaultTilt;

    if (storedVersion != version) {
        zoom = defaultZoom;
        tilt = defaultTilt;
        startMode = 0;
        colorMode = 0;
        imageName = builtInImageName;
        mainScreenOnly = false;
        // writeSettings leaves the stamp out, so it is set here; without it each start would reset
        // the settings.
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
    if (imageName)
        defaults->setObject(*imageName, "image");
    defaults->setBool(mainScreenOnly, "mainScreenOnly");
}
