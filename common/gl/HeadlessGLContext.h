#pragma once

#include <saverkit/OpenGLView.h>

#include <memory>

namespace saverkit {

// The default context of an OpenGL view: a compatibility-profile context rendering into an
// off-screen buffer, needing no display. Fixed-function GL 1.1 and GLU work in it.
std::unique_ptr<OpenGLContext> makeHeadlessContext(const OpenGLPixelFormat& format);

}  // namespace saverkit
