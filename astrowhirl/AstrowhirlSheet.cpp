/*
 * Runs the options sheet: fills its controls from the view's fields, and on save carries them back
 * to the fields, the store and the running scene. Until then, moving a slider changes only the
 * number shown beside it. A saved colorMode, zoom or tilt shows in the next frame drawn, while
 * startMode waits until InitGL seeds the stars again.
 */
#include "AstrowhirlView.h"

#include <saverkit/Application.h>
#include <saverkit/Bundle.h>
#include <saverkit/CheckBox.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/PopUpButton.h>
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/Slider.h>
#include <saverkit/TextField.h>
#include <saverkit/VersionCheck.h>

#include <cstdio>
#include <optional>
#include <string>

using namespace saverkit;

namespace {

// Rounds for display only: -14.6 shows as "-15", but the save reads the slider's own value. Even
// the largest float, 39 digits, fits the buffer.
std::string formatWhole(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// What the sheet shows and the store keeps of an image: its file name without extension.
std::string imageName(const std::string& path)
{
    return PathString::deletingPathExtension(PathString::lastPathComponent(path));
}

}  // namespace

// The quoted names are the link to the interface file, so renaming one here means renaming it
// there too.
void AstrowhirlView::connectSheet(SheetConnector& connector)
{
    connector.window(sheet);
    connector.outlet("IBversionNumberField", IBversionNumberField);
    connector.outlet("IBstartMode", IBstartMode);
    connector.outlet("IBcolorMode", IBcolorMode);
    connector.outlet("IBzoom", IBzoom);
    connector.outlet("IBtilt", IBtilt);
    connector.outlet("IBzoomField", IBzoomField);
    connector.outlet("IBtiltField", IBtiltField);
    connector.outlet("IBimages", IBimages);
    connector.outlet("IBmainScreenOnly", IBmainScreenOnly);
    connector.outlet("IBUpdatesInfo", IBUpdatesInfo);
    connectSheetActions(connector, *this);
}

// Fills the sheet from the view's fields every time it is asked for.
Window* AstrowhirlView::configureSheet()
{
    if (!sheet)
        loadNibNamed("Astrowhirl", *this);
    if (!sheet)
        return nullptr;
    IBversionNumberField->setStringValue(version);
    IBstartMode->setState(startMode != 0 ? 1 : 0);
    IBcolorMode->selectItem(nullptr);
    IBcolorMode->selectItemAtIndex(colorMode);
    // The slider holds the distance as a positive number, the field and the number box the
    // negative one: a zoom of -15 puts the slider at 15.
    IBzoom->setFloatValue(-zoom);
    IBtilt->setFloatValue(tilt);
    IBzoomField->setStringValue(formatWhole(zoom));
    IBtiltField->setStringValue(formatWhole(tilt));
    // Emptied first, or each opening would add the images again. The titles follow the order of
    // images because the save uses the selected position as an index into it.
    IBimages->removeAllItems();
    for (const std::string& path : images)
        IBimages->addItemWithTitle(imageName(path));
    IBimages->selectItemAtIndex(selectedImageIndex);
    IBmainScreenOnly->setState(mainScreenOnly ? 1 : 0);
    IBUpdatesInfo->setStringValue("");
    return sheet;
}

// The number fields follow the sliders; the view's fields wait for the save.
void AstrowhirlView::updateConfigureSheet(void*)
{
    if (!sheet)
        return;
    IBzoomField->setStringValue(formatWhole(-IBzoom->floatValue()));
    IBtiltField->setStringValue(formatWhole(IBtilt->floatValue()));
}

void AstrowhirlView::closeSheet_save(void*)
{
    if (!sheet)
        return;
    ScreenSaverDefaults* defaults = ScreenSaverDefaults::defaultsForModuleWithName(moduleName);

    startMode = IBstartMode->state() == 1 ? 1 : 0;
    mainScreenOnly = IBmainScreenOnly->state() == 1;
    // A negative index means nothing is selected, and the old mode stays.
    if (IBcolorMode->indexOfSelectedItem() >= 0)
        colorMode = IBcolorMode->indexOfSelectedItem();
    const int image = IBimages->indexOfSelectedItem();
    if (image >= 0 && image < static_cast<int>(images.size()))
        selectedImageIndex = image;
    zoom = -IBzoom->floatValue();
    tilt = IBtilt->floatValue();

    std::optional<std::string> chosenImage;
    if (selectedImageIndex >= 0 && selectedImageIndex < static_cast<int>(images.size()))
        chosenImage = imageName(images[selectedImageIndex]);
    // Stored before LoadGLTextures runs, which falls back to index 0 if the image fails to load;
    // the store still keeps the name that was chosen.
    writeSettings(defaults, chosenImage);
    defaults->synchronize();

    // The texture and the display list belong to this view's context: make it current rather
    // than trust whichever context another view's frame left current.
    if (_view && _view->openGLContext())
        _view->openGLContext()->makeCurrentContext();
    LoadGLTextures();
    BuildList();

    // The test can only switch the view off; animateOneFrame then stops the animation at its next
    // call.
    if (mainScreenOnly)
        applyMainScreenTest();
    // A view that was switched off for being on another screen has stopped animating, so it must
    // be started again, not just marked as on.
    if (!mainScreenOnly && !thisScreenIsOn) {
        thisScreenIsOn = true;
        startAnimation();
    }

    Application::endSheet(sheet);
}

// Nothing needs undoing, since the fields were never touched; configureSheet refills the controls
// at the next opening.
void AstrowhirlView::closeSheet_cancel(void*)
{
    Application::endSheet(sheet);
}

void AstrowhirlView::checkUpdates(void*)
{
    if (sheet)
        IBUpdatesInfo->setStringValue(VersionCheck::checkUpdates(moduleName, version));
}
