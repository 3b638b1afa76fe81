#pragma once

#include "FrameDriver.h"
#include "LoadedBundle.h"
#include <saverkit/Screen.h>

#include <QImage>

// One module running small for the settings window: its bundle, a view created as a preview,
// drawn off screen (canvas or headless GL) and handed out as pictures.
class ModulePreview {
public:
    // Throws UsageError when the bundle cannot be loaded or its view refuses the frame.
    ModulePreview(const BundleInfo& info, int width, int height);

    const BundleInfo& info() const { return bundle_.info(); }
    saverkit::ScreenSaverView& view() const { return driver_.view(); }

    void tick();
    // The view's current picture.
    QImage picture() const;

private:
    LoadedBundle bundle_;  // first in, last out: the view's code lives in it
    saverkit::Window window_;
    FrameDriver driver_;
};
