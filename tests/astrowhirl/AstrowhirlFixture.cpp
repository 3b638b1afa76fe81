/*
 * Gives the Astrowhirl tests a private world and the means to look at what is drawn. SetUp points
 * the bundle, settings, data folder, clock and log at the test's own values, and TearDown undoes
 * the shared ones. Tests usually store settings first, then create a view, place stars and read
 * back a picture to check single pixels.
 */
#include "AstrowhirlFixture.h"

#include "TGACheck.h"
#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/testing/TestHooks.h>

using namespace saverkit;

namespace astrotest {

ScreenSaverDefaults& defaults()
{
    return *ScreenSaverDefaults::defaultsForModuleWithName("astrowhirl");
}

std::vector<std::uint8_t> validTGA(std::uint8_t grey)
{
    std::vector<std::uint8_t> bytes = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 8, 0};
    // Fills only what follows the 18 bytes above, so the header stays intact whatever the grey.
    bytes.resize(tgaBytesNeeded, grey);
    return bytes;
}

int red(std::uint32_t p)
{
    return (p >> 16) & 0xFF;
}
int green(std::uint32_t p)
{
    return (p >> 8) & 0xFF;
}
int blue(std::uint32_t p)
{
    return p & 0xFF;
}
bool isBlack(std::uint32_t p)
{
    // Alpha is masked out: 0xFF000000 counts as black.
    return (p & 0xFFFFFF) == 0;
}

// GL's y axis points up while rows count down, hence the minus. In a 160 x 120 picture (0, 3) lies
// 28.97 pixels above the centre, which gives column 80, row 31. The point must lie inside the
// picture, as at() does not check.
std::uint32_t pixelAtUnits(const Picture& picture, double x, double y)
{
    int column = static_cast<int>(picture.width / 2.0 + x * pixelsPerUnit);
    int row = static_cast<int>(picture.height / 2.0 - y * pixelsPerUnit);
    return picture.at(column, row);
}

void darkenAllStars(AstrowhirlView& view)
{
    for (int i = 0; i < AstrowhirlView::starCount; ++i)
        placeStar(view, i, 0, 0, 0, 90, 3);
}

void placeStar(AstrowhirlView& view, int index, int r, int g, int b, float angle, float dist)
{
    Star& s = view.star[index];
    s.r = r;
    s.g = g;
    s.b = b;
    s.angle = angle;
    s.dist = dist;
}

void AstrowhirlTest::SetUp()
{
    std::filesystem::create_directories(bundlePath() / "Resources");
    std::filesystem::copy_file(ASTROWHIRL_STAR_TGA, builtInStarPath());
    std::filesystem::create_directories(root_.path() / "config");
    setenv("XDG_DATA_HOME", (root_.path() / "data").c_str(), 1);

    HostServices::setConfigDirectory((root_.path() / "config").string());
    TestHooks::resetAllDefaults();
    AstrowhirlView::setBundlePathForTests(bundlePath().string());
    TestHooks::useFixedClock(fixedClockSeconds);
    HostServices::setScreens({});
    // The callback holds this fixture's address, so TearDown must remove it before the fixture
    // goes.
    TestHooks::captureLogWith([this](const std::string& line) { logLines.push_back(line); });
}

void AstrowhirlTest::TearDown()
{
    unsetenv("XDG_DATA_HOME");
    TestHooks::captureLogWith({});
    TestHooks::resetAllocationFailure();
    AstrowhirlView::setBundlePathForTests("");
    TestHooks::resetAllDefaults();
    HostServices::useLiveClock();
}

void AstrowhirlTest::storeCurrentSettings()
{
    ScreenSaverDefaults& d = defaults();
    d.setObject("1.1.2", "version");
    d.setInteger(0, "startMode");
    d.setInteger(0, "colorMode");
    d.setFloat(-15, "zoom");
    d.setFloat(90, "tilt");
    d.setObject("star", "image");
    d.setBool(false, "mainScreenOnly");
    ASSERT_TRUE(d.synchronize());
}

// EXPECT is used because gtest's ASSERT macros need a function returning void.
std::unique_ptr<AstrowhirlView> AstrowhirlTest::startedView(int width, int height)
{
    auto view = std::make_unique<AstrowhirlView>();
    EXPECT_TRUE(view->initWithFrame(makeRect(0, 0, width, height), false));
    EXPECT_TRUE(view->_view->openGLContext()->isValid());
    view->startAnimation();
    return view;
}

Picture AstrowhirlTest::picture(AstrowhirlView& view)
{
    Picture p;
    p.pixels = view._view->openGLContext()->readPixels(p.width, p.height);
    return p;
}

}  // namespace astrotest
