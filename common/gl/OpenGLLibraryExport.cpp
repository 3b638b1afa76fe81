// What the GL library (libsaverkit-gl.so) exports, for gl/OpenGLLibrary.cpp.
#include "gl/EglWindowContext.h"
#include "gl/FramebufferPixels.h"
#include "gl/HeadlessGLContext.h"
#include "gl/OpenGLLibraryEntry.h"

#include <GL/gl.h>

namespace saverkit {

namespace {

std::unique_ptr<X11OpenGLDisplay> x11Display(_XDisplay* connection)
{
    return std::make_unique<EglX11Display>(connection);
}

// The downcast is unchecked, so `display` must come from x11Display above.
std::unique_ptr<OpenGLContext> x11WindowContext(X11OpenGLDisplay& display, unsigned long window)
{
    // The kit's displays are all made here.
    return std::make_unique<EglWindowContext>(static_cast<EglX11Display&>(display), window);
}

std::string currentRenderer()
{
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString gives null when no context is current, and a std::string must not be built from
    // null.
    return name ? name : "";
}

void finish()
{
    glFinish();
}

}  // namespace

// C linkage keeps the name unmangled, so the kit can find it by string. The table is filled by
// position and must follow the field order of OpenGLLibraryEntry.
extern "C" __attribute__((visibility("default"))) const OpenGLLibraryEntry* saverkitOpenGLLibrary()
{
    static const OpenGLLibraryEntry entry{makeHeadlessContext,   x11Display,      x11WindowContext,
                                          readFramebufferPixels, currentRenderer, finish};
    return &entry;
}

}  // namespace saverkit
