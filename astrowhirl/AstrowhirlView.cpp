#include "AstrowhirlView.h"

#include <saverkit/Allocation.h>
#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverDefaults.h>

#include <GL/gl.h>

using namespace saverkit;

AstrowhirlView::AstrowhirlView() = default;

AstrowhirlView::~AstrowhirlView()
{
    if (_viewAllocated)
        _view->removeFromSuperview();
    _view = nullptr;
    _viewAllocated = false;
    freeBlock(texture[0].imageData);
    texture[0].imageData = nullptr;
}

bool AstrowhirlView::initWithFrame(Rect frame, bool isPreview)
{
    ScreenSaverDefaults::defaultsForModuleWithName(moduleName);
    if (!ScreenSaverView::initWithFrame(frame, isPreview))
        return false;

    // Accelerated, at least 16 bits of colour, as many as there are; single-buffered, no depth.
    const std::uint32_t attributes[]
        = {OpenGLPFAAccelerated, OpenGLPFAColorSize, 16, OpenGLPFAMinimumPolicy, OpenGLPFAMaximumPolicy, 0};
    // The subview gets the view's size now: a host need not resize the view after creating it.
    auto view = std::make_unique<OpenGLView>(Rect{Point{}, frame.size}, OpenGLPixelFormat(attributes));
    _view = view.get();
    addSubview(std::move(view));
    _viewAllocated = true;

    std::string storedImageName = readSettings();
    blinkIndex = 0;
    blinkCounter = 0;
    gSpin = 0;

    selectedImageIndex = -1;
    listFlag = false;
    buildImageList(storedImageName);
    return true;
}

void AstrowhirlView::applyMainScreenTest()
{
    // A view whose screen is not known (no window, or a host that registered no screens) counts
    // as being on the main screen, so a headless render still animates.
    Window* ownWindow = window();
    Screen* own = ownWindow ? ownWindow->screen() : nullptr;
    Screen* main = Screen::mainScreen();
    if (own && main && own->screenNumber() != main->screenNumber())
        thisScreenIsOn = false;
}

void AstrowhirlView::startAnimation()
{
    thisScreenIsOn = true;
    if (mainScreenOnly)
        applyMainScreenTest();

    _view->openGLContext()->makeCurrentContext();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _view->openGLContext()->flushBuffer();

    ScreenSaverView::startAnimation();
}

void AstrowhirlView::animateOneFrame()
{
    if (!thisScreenIsOn) {
        stopAnimation();
        return;
    }
    _view->openGLContext()->makeCurrentContext();
    if (!_initedGL) {
        Size size = frame().size;
        InitGL(static_cast<float>(size.width) / static_cast<float>(size.height));
        ReSizeGLScene(static_cast<int>(size.width), static_cast<int>(size.height));
        _initedGL = true;
    }
    gSpin += 0.01f;
    DrawGLScene();
}

void AstrowhirlView::setFrameSize(Size newSize)
{
    ScreenSaverView::setFrameSize(newSize);
    if (_viewAllocated)
        _view->setFrameSize(newSize);
    _initedGL = false;
}
