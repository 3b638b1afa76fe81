// The kit's OpenGL through the GL library, libsaverkit-gl.so beside the kit: EGL, OpenGL and
// their dispatch are mapped by the first context, not by every process that runs a module.
#include "gl/OpenGLLibraryEntry.h"

#include <saverkit/Log.h>
#include <saverkit/host/CurrentFramebuffer.h>
#include <saverkit/host/LibraryBeside.h>

#include <algorithm>

namespace saverkit {

const OpenGLLibraryEntry* openGLLibrary()
{
    // A failed load is remembered as null, so it is neither retried nor logged again.
    static const OpenGLLibraryEntry* const entry = []() -> const OpenGLLibraryEntry* {
        std::string problem;
        // The function's own address tells which library the GL library lies beside. decltype
        // takes only the entry's type, so the kit needs no link-time reference to it.
        const auto find = entryBeside<decltype(&saverkitOpenGLLibrary)>(
            reinterpret_cast<const void*>(&openGLLibrary), "libsaverkit-gl.so", "saverkitOpenGLLibrary", problem);
        if (!find) {
            logMessage("OpenGL: the GL library cannot be loaded: %s", problem.c_str());
            return nullptr;
        }
        return find();
    }();
    return entry;
}

namespace {

// Takes the place of a null pointer, so callers can use a context without testing for one.
// readPixels still sets both sizes, which the caller may not have initialised.
class UnavailableContext final : public OpenGLContext {
public:
    void makeCurrentContext() override {}
    void flushBuffer() override {}
    void setDrawableSize(int, int) override {}
    std::vector<std::uint32_t> readPixels(int& width, int& height) override
    {
        width = height = 0;
        return {};
    }
    bool isValid() const override { return false; }
};

}  // namespace

std::unique_ptr<OpenGLContext> makeUnavailableContext()
{
    return std::make_unique<UnavailableContext>();
}

// Null when the GL library cannot be loaded; makeX11WindowContext accepts that null.
std::unique_ptr<X11OpenGLDisplay> openX11OpenGLDisplay(_XDisplay* connection)
{
    const OpenGLLibraryEntry* gl = openGLLibrary();
    return gl ? gl->x11Display(connection) : nullptr;
}

std::unique_ptr<OpenGLContext> makeX11WindowContext(X11OpenGLDisplay* display, unsigned long window)
{
    const OpenGLLibraryEntry* gl = openGLLibrary();
    // The condition is `gl && display` as a whole: if either is missing, the result is an invalid
    // context, not null.
    return gl && display ? gl->x11WindowContext(*display, window) : makeUnavailableContext();
}

std::vector<std::uint32_t> readCurrentFramebuffer(int width, int height)
{
    if (const OpenGLLibraryEntry* gl = openGLLibrary())
        return gl->readCurrentFramebuffer(width, height);
    // No context can be current: the drawable is black.
    return std::vector<std::uint32_t>(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)), 0xFF000000u);
}

std::string currentOpenGLRenderer()
{
    const OpenGLLibraryEntry* gl = openGLLibrary();
    // An empty name means no library or no current context.
    return gl ? gl->currentRenderer() : std::string();
}

void finishOpenGL()
{
    if (const OpenGLLibraryEntry* gl = openGLLibrary())
        gl->finish();
}

}  // namespace saverkit
