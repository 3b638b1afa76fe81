#pragma once

// The GL library's one entry point (libsaverkit-gl.so, EGL and OpenGL), which the kit loads
// the first time a context is made or read (gl/OpenGLLibrary.cpp).

#include <saverkit/OpenGLView.h>
#include <saverkit/host/OpenGLLibrary.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace saverkit {

struct OpenGLLibraryEntry {
    std::unique_ptr<OpenGLContext> (*headlessContext)(const OpenGLPixelFormat& format);
    std::unique_ptr<X11OpenGLDisplay> (*x11Display)(_XDisplay* connection);
    std::unique_ptr<OpenGLContext> (*x11WindowContext)(X11OpenGLDisplay& display, unsigned long window);
    std::vector<std::uint32_t> (*readCurrentFramebuffer)(int width, int height);
    std::string (*currentRenderer)();
    void (*finish)();
};

// The library's entry, null (said once in the log) when it cannot be loaded. Loaded by the
// first call and kept.
const OpenGLLibraryEntry* openGLLibrary();

// A context the system could not give: invalid, every call harmless.
std::unique_ptr<OpenGLContext> makeUnavailableContext();

extern "C" {
// The same entry, in the GL library.
const OpenGLLibraryEntry* saverkitOpenGLLibrary();
}

}  // namespace saverkit
