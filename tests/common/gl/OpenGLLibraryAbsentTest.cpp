// A kit installed without its GL library, as a broken package leaves it: this program runs on
// copies of libsaverkit.so and libsaverkit-core.so in a folder of their own (ctest puts it first
// on the library path). An OpenGL view gets a context that is invalid and harmless, the log
// says once what is missing, and neither EGL nor OpenGL is mapped.
#include <saverkit/OpenGLView.h>
#include <saverkit/host/CurrentFramebuffer.h>
#include <saverkit/host/OpenGLLibrary.h>
#include <saverkit/testing/TestHooks.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace saverkit;

namespace {

std::set<std::string> mappedOpenGL()
{
    std::set<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        for (const char* library : {"libEGL.so", "libOpenGL.so", "libGLdispatch.so", "libsaverkit-gl.so"})
            if (line.find(library) != std::string::npos)
                found.insert(library);
    return found;
}

TEST(OpenGLLibraryAbsent, ContextsAreInvalidAndTheLogSaysOnceWhatIsMissing)
{
    Dl_info kit{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&readCurrentFramebuffer), &kit), 0);
    ASSERT_EQ(std::string(kit.dli_fname), std::string(KIT_WITHOUT_GL) + "/libsaverkit.so");

    std::vector<std::string> logged;
    TestHooks::captureLogWith([&logged](const std::string& line) { logged.push_back(line); });
    const std::uint32_t attributes[] = {OpenGLPFAColorSize, 16, 0};
    for (int view = 0; view < 2; ++view) {
        OpenGLView gl(makeRect(0, 0, 8, 6), OpenGLPixelFormat(attributes));
        OpenGLContext* context = gl.openGLContext();
        ASSERT_NE(context, nullptr);
        EXPECT_FALSE(context->isValid());
        context->makeCurrentContext();
        context->flushBuffer();
        gl.setFrameSize(Size{16, 12});
        int width = -1, height = -1;
        EXPECT_TRUE(context->readPixels(width, height).empty());
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    EXPECT_EQ(openX11OpenGLDisplay(nullptr), nullptr);
    EXPECT_FALSE(makeX11WindowContext(nullptr, 1)->isValid());
    EXPECT_EQ(currentOpenGLRenderer(), "");
    finishOpenGL();
    EXPECT_EQ(readCurrentFramebuffer(2, 1), (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u}));
    TestHooks::captureLogWith({});

    EXPECT_EQ(logged,
              (std::vector<std::string>{"OpenGL: the GL library cannot be loaded: " KIT_WITHOUT_GL
                                        "/libsaverkit-gl.so: cannot open shared object file: No such "
                                        "file or directory"}));
    EXPECT_EQ(mappedOpenGL(), std::set<std::string>{});
}

}  // namespace
