/*
 * Runs the options sheet: loads it on first use, fills its controls from the fields, and on save
 * copies the controls back into the fields and the store. The sheet pointer is null until the
 * interface file is connected, and the handlers that touch controls return early until then.
 * Saving also marks the colony as not initialised and asks for reallocation, so new sizes reach
 * the board through the frame cycle and not from here.
 */
#include "Crawlgrid.h"

#include "RunClock.h"

#include <saverkit/Application.h>
#include <saverkit/CheckBox.h>
#include <saverkit/Color.h>
#include <saverkit/ColorWell.h>
#include <saverkit/PopUpButton.h>
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/TextField.h>
#include <saverkit/VersionCheck.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

using namespace saverkit;

namespace {

// Settings colours carry no alpha, so the well always gets an opaque one; hsbOf is the way back.
Color wellColor(const HSBColor& color)
{
    return Color::colorWithCalibratedHue(color.hue, color.saturation, color.brightness, 1.0);
}

HSBColor hsbOf(const Color& color)
{
    return HSBColor{static_cast<float>(color.hueComponent()), static_cast<float>(color.saturationComponent()),
                    static_cast<float>(color.brightnessComponent())};
}

// Whole minutes typed as seconds; a number of minutes too large for the field saturates.
std::int32_t minutesToSeconds(int minutes)
{
    // The product is formed in 64 bits before clamping: 40000000 minutes would be 2400000000
    // seconds and becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{minutes} * 60,
                                                              std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Ties the names used in the interface file to the members. configureSheet uses the controls as
// soon as sheet is set, so each name here has to match its outlet there.
void Crawlgrid::connectSheet(SheetConnector& connector)
{
    connector.window(sheet);
    connector.outlet("IBversionNumberField", IBversionNumberField);
    connector.outlet("IBUpdatesInfo", IBUpdatesInfo);
    connector.outlet("IBviewAnt", IBviewAnt);
    connector.outlet("IBantSizeField", IBantSizeField);
    connector.outlet("IBantNumberField", IBantNumberField);
    connector.outlet("IBantsCentered", IBantsCentered);
    connector.outlet("IBforceDelayField", IBforceDelayField);
    connector.outlet("IBfreezeDelayField", IBfreezeDelayField);
    connector.outlet("IBcolorMode", IBcolorMode);
    connector.outlet("IBcolorNumber", IBcolorNumber);
    connector.outlet("IBstartColor", IBstartColor);
    connector.outlet("IBendColor", IBendColor);
    connector.outlet("IBtorusMode", IBtorusMode);
    connectSheetActions(connector, *this);
}

// Fills the sheet from the settings in memory (not from the store) every time it is asked for.
Window* Crawlgrid::configureSheet()
{
    // The window is kept after the first load, so later calls only refill its controls.
    if (!sheet)
        loadNibNamed("Crawlgrid", *this);
    if (!sheet)
        return nullptr;
    IBversionNumberField->setStringValue(version);
    IBUpdatesInfo->setStringValue("");
    IBviewAnt->setState(viewAnt ? 1 : 0);
    IBantSizeField->setStringValue(std::to_string(antSize));
    IBantNumberField->setStringValue(std::to_string(antNumber));
    IBantsCentered->setState(antsCentered ? 1 : 0);
    // Whole minutes only: a forceDelay of 90 seconds shows as 1, and saving the sheet then stores
    // 60.
    IBforceDelayField->setStringValue(std::to_string(forceDelay / 60));
    IBfreezeDelayField->setStringValue(std::to_string(freezeDelay));
    // Items are found by tag, not by position, because the tag holds the colour mode; the menu can
    // be reordered without changing stored settings.
    IBcolorMode->selectItemAtIndex(IBcolorMode->indexOfItemWithTag(colorMode));
    IBcolorNumber->setStringValue(std::to_string(colorNumber));
    IBstartColor->setEnabled(colorMode == 3);
    IBendColor->setEnabled(colorMode == 3);
    IBstartColor->setColor(wellColor(startColor));
    IBendColor->setColor(wellColor(endColor));
    IBtorusMode->setState(torusMode ? 1 : 0);
    return sheet;
}

// The ramp's two colours matter only in colour mode 3.
void Crawlgrid::updateConfigureSheet(void*)
{
    if (!sheet)
        return;
    const MenuItem* item = IBcolorMode->selectedItem();
    const bool ramp = item && item->tag() == 3;
    IBstartColor->setEnabled(ramp);
    IBendColor->setEnabled(ramp);
}

void Crawlgrid::closeSheet_save(void*)
{
    if (!sheet)
        return;
    ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
    // Stays raised while the fields are replaced one by one, and drops only after the restart
    // flags below are set.
    shouldWait = true;

    viewAnt = IBviewAnt->state() == 1;
    antSize = IBantSizeField->intValue();
    antNumber = IBantNumberField->intValue();
    antsCentered = IBantsCentered->state() == 1;
    forceDelay = minutesToSeconds(IBforceDelayField->intValue());
    freezeDelay = IBfreezeDelayField->intValue();
    const MenuItem* item = IBcolorMode->selectedItem();
    // Without a selected item the mode falls back to 0, the uniform map.
    colorMode = item ? item->tag() : 0;
    colorNumber = IBcolorNumber->intValue();
    // Read back also when disabled: filled from memory, they keep the colours as they were.
    startColor = hsbOf(IBstartColor->color());
    endColor = hsbOf(IBendColor->color());
    torusMode = IBtorusMode->state() == 1;
    // Must run before the settings are written, so the store gets bounded values: a typed ant size
    // of 0 becomes 1 and 300 colours become 256. It also brings footSize in line with the new
    // size.
    applySettingBounds();

    writeSettings(defaults);
    defaults->synchronize();

    // Restart the picture: the next frame rebuilds board and ants, then erases at once.
    isErasing = true;
    isInited = false;
    targetTime = run_clock_now();
    shouldReAlloc = true;
    shouldWait = false;

    Application::endSheet(sheet);
}

// Only saving copies controls into the fields, so closing here leaves the settings alone, and the
// next configureSheet overwrites the abandoned edits.
void Crawlgrid::closeSheet_cancel(void*)
{
    Application::endSheet(sheet);
}

void Crawlgrid::checkUpdates(void*)
{
    if (sheet)
        IBUpdatesInfo->setStringValue(VersionCheck::checkUpdates(moduleName, version));
}
