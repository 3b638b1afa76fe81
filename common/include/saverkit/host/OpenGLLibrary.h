#pragma once

#include <saverkit/OpenGLView.h>

#include <memory>
#include <string>

struct _XDisplay;

namespace saverkit {

// EGL and OpenGL come with the GL library, libsaverkit-gl.so beside the kit, which the kit loads
// the first time a context is made or read, here or for an OpenGL view: a process whose module
// draws no GL maps neither. Without the library the log says so once, every context is invalid
// (harmless, drawing nothing) and nothing else here does anything.

// EGL on an X connection, terminated with this object: it goes before the connection closes.
class X11OpenGLDisplay {
public:
    virtual ~X11OpenGLDisplay() = default;
};

// Null when the GL library cannot be loaded.
std::unique_ptr<X11OpenGLDisplay> openX11OpenGLDisplay(_XDisplay* connection);

// An OpenGL view's context on an X window, through EGL's X11 platform: a compatibility-profile
// context, for modules written against the fixed-function pipeline, in a configuration of the
// window's own visual. Invalid when `display` is null or EGL gives none.
std::unique_ptr<OpenGLContext> makeX11WindowContext(X11OpenGLDisplay* display, unsigned long window);

// The renderer of the current context (GL_RENDERER), empty without one.
std::string currentOpenGLRenderer();

// Returns once the current context has drawn everything it was given (glFinish).
void finishOpenGL();

}  // namespace saverkit
