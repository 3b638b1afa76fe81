/*
 * Moves the saver's options between its fields and the module's defaults store. readSettings loads
 * every field, bounds it and compares the stored version stamp; on a mismatch it replaces all the
 * loaded values with first-run defaults, saves them and then enlarges the colony for the current
 * run only. writeSettings stores the fields but neither the stamp nor a synchronize, which are
 * left to its caller.
 */
#include "Crawlgrid.h"

#include <saverkit/ScreenSaverDefaults.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

using namespace saverkit;

namespace {

// Upper limit for settings that only need a minimum; it is the largest value toInt32 passes
// unchanged.
constexpr long maxField = std::numeric_limits<std::int32_t>::max();

// A stored integer as a 32-bit field: out-of-range values saturate rather than wrap.
std::int32_t toInt32(long value)
{
    // Where long has 64 bits, a stored 3000000000 becomes 2147483647 instead of a negative number.
    return static_cast<std::int32_t>(
        std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

HSBColor readColor(const ScreenSaverDefaults* defaults, const std::string& name)
{
    // Each colour takes three keys, such as startColor.hue; writeColor uses the same suffixes, so
    // the two must change together.
    return HSBColor{defaults->floatForKey(name + ".hue"), defaults->floatForKey(name + ".saturation"),
                    defaults->floatForKey(name + ".brightness")};
}

void writeColor(ScreenSaverDefaults* defaults, const std::string& name, const HSBColor& color)
{
    defaults->setFloat(color.hue, name + ".hue");
    defaults->setFloat(color.saturation, name + ".saturation");
    defaults->setFloat(color.brightness, name + ".brightness");
}

}  // namespace

void Crawlgrid::applySettingBounds()
{
    antSize = std::max(antSize, 1);
    // The painted square is one pixel smaller than the cell, which leaves a gap between
    // neighbours: size 5 paints 4 pixels. Size 1 keeps its single pixel, or nothing would show.
    footSize = antSize > 1 ? antSize - 1 : antSize;
    antNumber = std::max(antNumber, 1);
    colorNumber = std::clamp(colorNumber, 1, 256);
}

void Crawlgrid::readSettings()
{
    ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
    const std::string stamp = defaults->stringForKey("version");
    viewAnt = defaults->boolForKey("viewAnt");
    antSize = toInt32(defaults->integerForKey("antSize", 1, maxField));
    antNumber = toInt32(defaults->integerForKey("antNumber", 1, maxField));
    antsCentered = defaults->boolForKey("antsCentered");
    forceDelay = toInt32(defaults->integerForKey("forceDelay"));
    freezeDelay = toInt32(defaults->integerForKey("freezeDelay"));
    // Only the 32-bit range limits the mode here; initCrawlgrid accepts unknown values by keeping
    // the colours it has.
    colorMode = toInt32(defaults->integerForKey("colorMode"));
    colorNumber = toInt32(defaults->integerForKey("colorNumber", 1, 256));
    startColor = readColor(defaults, "startColor");
    endColor = readColor(defaults, "endColor");
    torusMode = defaults->boolForKey("torusMode");
    // The bounded reads above already hold the fields to their bounds; this derives footSize.
    applySettingBounds();
    if (stamp == version)
        return;

    // First run of this version: store the defaults, then run with slightly bigger cells and
    // more ants than stored, so the first view looks livelier than the ones after it.
    viewAnt = true;
    antSize = 4;
    antNumber = 2;
    antsCentered = false;
    forceDelay = 300;
    freezeDelay = 10;
    colorMode = 0;
    colorNumber = 256;
    startColor = HSBColor{};
    endColor = HSBColor{};
    torusMode = true;
    // writeSettings leaves the stamp out, so it is set here. Without it the next read would
    // mismatch again and overwrite the user's choices with these defaults.
    defaults->setObject(version, "version");
    writeSettings(defaults);
    defaults->synchronize();
    // These follow the save, so the store keeps size 4 and 2 ants.
    antSize = 5;
    antNumber = 10;
    // footSize still belongs to the size read from the store; this makes it 4 for the new size of
    // 5.
    applySettingBounds();
}

void Crawlgrid::writeSettings(ScreenSaverDefaults* defaults) const
{
    defaults->setBool(viewAnt, "viewAnt");
    // footSize is not stored, because applySettingBounds derives it from this value after each
    // read.
    defaults->setInteger(antSize, "antSize");
    defaults->setInteger(antNumber, "antNumber");
    defaults->setBool(antsCentered, "antsCentered");
    defaults->setInteger(forceDelay, "forceDelay");
    defaults->setInteger(freezeDelay, "freezeDelay");
    defaults->setInteger(colorMode, "colorMode");
    defaults->setInteger(colorNumber, "colorNumber");
    writeColor(defaults, "startColor", startColor);
    writeColor(defaults, "endColor", endColor);
    defaults->setBool(torusMode, "torusMode");
}
