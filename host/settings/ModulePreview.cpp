#include "ModulePreview.h"

#include "ViewImage.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>

using namespace saverkit;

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
    QImage picture = viewImage(driver_);
    // Only a canvas picture needs copying (the next frame draws over the canvas); an OpenGL
    // view's was read out of its drawable and is the picture's own already.
    if (!driver_.openGLSubview()
        && picture.constBits() == reinterpret_cast<const uchar*>(driver_.view().canvas()->row(0)))
        return picture.copy();
    return picture;
}
