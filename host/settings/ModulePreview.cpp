#include "ModulePreview.h"

#include "ViewImage.h"
#include "common/Canvas.h"
#include "common/ScreenSaverView.h"

ModulePreview::ModulePreview(const BundleInfo& info, int width, int height)
    : bundle_(info), window_(Screen::mainScreen()), driver_(bundle_, makeRect(0, 0, width, height), true, &window_)
{
    driver_.start();
}

void ModulePreview::tick()
{
    driver_.tick();
    // The whole picture is shown every frame; what changed needs no tracking.
    driver_.view().canvas()->takeDamage();
}

QImage ModulePreview::picture() const
{
    return viewImage(driver_).copy();
}
