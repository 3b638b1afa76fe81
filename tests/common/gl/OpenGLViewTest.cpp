/*
 * Checks how pixel format attributes are parsed, how a framebuffer configuration is picked from
 * them, and how views draw and read back through their OpenGL contexts. The headless tests create
 * a view, make its context current, draw with fixed-function calls and examine the pixels that
 * readPixels returns. The last test swaps in a context of its own through the factory hook in
 * HostServices, which is shared state and has to be cleared again at the end.
 */
#include "gl/FramebufferConfigChoice.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/host/HostServices.h>

#include <EGL/egl.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

using namespace saverkit;

namespace {

// A list ended by 0, in which OpenGLPFAColorSize takes the entry after it as its value, here 16
// bits. The other entries stand alone.
const std::uint32_t astrowhirlAttributes[]
    = {OpenGLPFAAccelerated, OpenGLPFAColorSize, 16, OpenGLPFAMinimumPolicy, OpenGLPFAMaximumPolicy, 0};

std::unique_ptr<OpenGLView> makeView(double width, double height)
{
    return std::make_unique<OpenGLView>(makeRect(0, 0, width, height), OpenGLPixelFormat(astrowhirlAttributes));
}

// Fills the top half green and the bottom half red.
void drawHalves()
{
    // With both matrices at identity, vertices are given directly in clip coordinates, where y
    // runs from -1 at the bottom to 1 at the top. The quad from y = 0 to y = 1 therefore covers
    // the upper half, whatever the viewport size.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The red is cleared with alpha 0, yet readers expect 0xFF in the alpha byte, which shows that
    // reading back forces pixels opaque.
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4ub(0, 255, 0, 255);
    glBegin(GL_QUADS);
    glVertex2f(-1, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

}  // namespace

TEST(OpenGLPixelFormat, KeepsAttributesWithTheirValues)
{
    const std::uint32_t attributes[] = {OpenGLPFAColorSize, OpenGLPFAAccelerated, OpenGLPFAMaximumPolicy, 0};
    OpenGLPixelFormat format(attributes);
    // OpenGLPFAColorSize is 8 and swallows the next entry, 73, although that number is also
    // OpenGLPFAAccelerated. Parsing goes on behind it with 52, the maximum policy. A plain search
    // through the list would wrongly find an acceleration request.
    EXPECT_EQ(format.attributes(), (std::vector<std::uint32_t>{8, 73, 52}));
    EXPECT_EQ(format.colorSize(), 73);
    EXPECT_FALSE(format.hasAttribute(OpenGLPFAAccelerated));  // 73 was the colour size's value
    EXPECT_TRUE(format.hasAttribute(OpenGLPFAMaximumPolicy));

    const std::uint32_t none[] = {0};
    EXPECT_EQ(OpenGLPixelFormat(none).colorSize(), 0);
}

TEST(FramebufferConfigChoice, ClosestToTheFiveAttributes)
{
    auto config = [](int r, int g, int b, int a, int depth, bool isFloat = false, bool slow = false) {
        FramebufferConfig c;
        c.red = r, c.green = g, c.blue = b, c.alpha = a, c.depth = depth, c.floatComponents = isFloat, c.slow = slow;
        return c;
    };
    OpenGLPixelFormat format(astrowhirlAttributes);
    // What Mesa offers: the largest fixed-point colour of a screen, without alpha or depth.
    std::vector<FramebufferConfig> mesa
        = {config(10, 10, 10, 2, 0), config(8, 8, 8, 8, 24), config(8, 8, 8, 8, 0),
           config(8, 8, 8, 0, 0),    config(5, 6, 5, 0, 0),  config(16, 16, 16, 16, 0, true)};
    // Index 3 wins with 24 colour bits. The ten-bit entry has more, but is passed over, as are the
    // floating-point entry and the two that carry alpha.
    EXPECT_EQ(chooseClosestConfig(mesa, format), 3);
    // With equal colour, 5 + 6 + 5 = 16 bits, the entry without a depth buffer is preferred, as
    // the format asks for none.
    EXPECT_EQ(chooseClosestConfig({config(5, 6, 5, 0, 16), config(5, 6, 5, 0, 0)}, format), 1);
    // The format asks for acceleration, so a slow configuration loses to a fast one even with 24
    // colour bits against 16.
    EXPECT_EQ(chooseClosestConfig({config(8, 8, 8, 0, 0, false, true), config(5, 6, 5, 0, 0)}, format), 1);
    // Four bits per channel make 12, below the minimum of 16, and the ten-bit entry is not
    // accepted as a fallback either. The result is then -1, not the least bad index.
    EXPECT_EQ(chooseClosestConfig({config(4, 4, 4, 4, 0), config(10, 10, 10, 2, 0)}, format), -1);

    const std::uint32_t closest[] = {OpenGLPFAColorSize, 16, 0};  // without the policies: nearest size
    // The sums are 24, 16 and 12 bits. Without the maximum policy the exact match at index 1 beats
    // the larger first entry.
    EXPECT_EQ(chooseClosestConfig({config(8, 8, 8, 0, 0), config(5, 6, 5, 0, 0), config(4, 4, 4, 0, 0)},
                                  OpenGLPixelFormat(closest)),
              1);
}

TEST(HeadlessGLContext, ReadsRowsTopToBottomOpaque)
{
    auto view = makeView(8, 6);
    OpenGLContext* context = view->openGLContext();
    ASSERT_TRUE(context->isValid());
    context->makeCurrentContext();
    glViewport(0, 0, 8, 6);
    drawHalves();
    context->flushBuffer();

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = context->readPixels(width, height);
    ASSERT_EQ(width, 8);
    ASSERT_EQ(height, 6);
    // Pixels are packed as 0xAARRGGBB. Index 0 lies in the top row and must be green; index 47,
    // the last of 8 * 6, lies in the bottom row and must be red. OpenGL's own bottom-up row order
    // would swap the two.
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[8 * 6 - 1], 0xFFFF0000u);
}

TEST(HeadlessGLContext, CompatibilityProfileWithoutDepth)
{
    auto view = makeView(4, 4);
    view->openGLContext()->makeCurrentContext();
    EXPECT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).find("Compatibility"),
              std::string::npos);
    // Starting at -1 makes sure that a depth of 0 was really reported by the query.
    GLint depthBits = -1, redBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_RED_BITS, &redBits);
    EXPECT_EQ(depthBits, 0);
    EXPECT_EQ(redBits, 8);
}

TEST(HeadlessGLContext, ResizeKeepsTheContextsObjects)
{
    auto view = makeView(4, 4);
    view->openGLContext()->makeCurrentContext();
    // A display list belongs to its context, so it survives the resizes below only if the context
    // is kept and just its drawable is replaced.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();

    // Fractions are cut off, not rounded: 20.7 by 10.2 becomes 20 by 10 pixels.
    view->setFrameSize(Size{20.7, 10.2});
    EXPECT_TRUE(glIsList(list));
    glViewport(0, 0, 20, 10);
    drawHalves();
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = view->openGLContext()->readPixels(width, height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);

    view->setFrameSize(Size{0, 10});
    EXPECT_TRUE(view->openGLContext()->readPixels(width, height).empty());
    EXPECT_EQ(width, 0);
    glClear(GL_COLOR_BUFFER_BIT);  // current without a drawable: draws nothing, harms nothing
    EXPECT_TRUE(glIsList(list));
}

TEST(HeadlessGLContext, ReadingLeavesTheCurrentContext)
{
    auto first = makeView(4, 4);
    auto second = makeView(4, 4);
    first->openGLContext()->makeCurrentContext();
    // Reading from the second view must leave the first one's context current, or drawing code
    // that runs between two reads would suddenly draw into the wrong view.
    EGLContext current = eglGetCurrentContext();
    int width = 0, height = 0;
    second->openGLContext()->readPixels(width, height);
    EXPECT_EQ(eglGetCurrentContext(), current);
}

namespace {

// Draws nothing and counts calls of setDrawableSize. The counter belongs to the test and must
// outlive the context, which keeps only a pointer to it.
class CountingContext : public OpenGLContext {
public:
    explicit CountingContext(int* sizes) : sizes_(sizes) {}
    void makeCurrentContext() override {}
    void flushBuffer() override {}
    void setDrawableSize(int, int) override { ++*sizes_; }
    std::vector<std::uint32_t> readPixels(int& width, int& height) override
    {
        width = height = 0;
        return {};
    }
    bool isValid() const override { return true; }

private:
    int* sizes_;
};

}  // namespace

TEST(OpenGLView, ContextFactoryHook)
{
    int sizes = 0;
    Rect seen;
    // The factory captures locals of this test by reference, so it must not stay installed after
    // the test returns.
    HostServices::setContextFactory([&](OpenGLView& view, const OpenGLPixelFormat&) -> std::unique_ptr<OpenGLContext> {
        seen = view.frame();
        return std::make_unique<CountingContext>(&sizes);
    });
    auto view = makeView(30, 20);
    view->setFrameSize(Size{31, 21});
    // The factory saw the frame of the view's creation, not the later 31 by 21, so it was not
    // called again for the resize.
    EXPECT_EQ(seen, makeRect(0, 0, 30, 20));
    EXPECT_EQ(sizes, 2);  // at creation, and at the resize
    EXPECT_NE(dynamic_cast<CountingContext*>(view->openGLContext()), nullptr);

    HostServices::setContextFactory(
        [](OpenGLView&, const OpenGLPixelFormat&) { return std::unique_ptr<OpenGLContext>(); });
    EXPECT_TRUE(makeView(4, 4)->openGLContext()->isValid());  // null from a factory: headless

    // An empty function removes the hook, and new views get the built-in context again.
    HostServices::setContextFactory({});
    EXPECT_EQ(dynamic_cast<CountingContext*>(makeView(4, 4)->openGLContext()), nullptr);
}
