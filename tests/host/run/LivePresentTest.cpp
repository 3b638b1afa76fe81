// What `saverhost run` shows of a Crawlgrid view on X11, read back from the window of an Xvfb
// of the test's own: exactly the view's pixels, frame after frame, whether the server offers
// MIT-SHM or not.
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "OwnXServer.h"
#include "TempDir.h"
#include "WindowPixels.h"
#include "run/SaverWindow.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace saverkit;

namespace {

constexpr int width = 640, height = 400;

// Window pixels that differ from the canvas's (colour bits only; the window has no alpha).
long differingPixels(const WindowReader& reader, unsigned long window, const Canvas& canvas)
{
    const std::vector<std::uint32_t> shown = reader.pixels(window, width, height);
    if (shown.empty())
        return long(width) * height;
    long differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += shown[std::size_t(y) * width + x] != (canvas.row(y)[x] & 0xffffff);
    return differing;
}

class LivePresent : public testing::TestWithParam<bool> {
protected:
    bool sharedMemory() const { return GetParam(); }
};

TEST_P(LivePresent, TheWindowShowsExactlyTheViewsPixels)
{
    OwnXServer server("1024x768",
                      sharedMemory() ? std::vector<std::string>{"-noreset"}
                                     : std::vector<std::string>{"-noreset", "-extension", "MIT-SHM"});
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    const WindowReader reader(nullptr);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.hasSharedMemory(), sharedMemory());

    int argc = 1;
    char name[] = "live_present_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    TempDir config;
    HostServices::setConfigDirectory(config.str());
    srandom(7);
    LoadedBundle bundle(findBundle("crawlgrid"));
    SaverWindow window(false);
    window.setGeometry(0, 0, width, height);
    FrameDriver driver(bundle, makeRect(0, 0, width, height), false, nullptr);
    const Canvas& canvas = *driver.view().canvas();
    window.setCanvas(driver.view().canvas());
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.isExposed() && waited.elapsed() < 10000)
        QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(window.isExposed());

    driver.start();
    std::vector<PixelRect> damage;
    int frame = 0;
    for (int checkpoint : {1, 30, 150}) {
        for (; frame < checkpoint; ++frame) {
            driver.tick();
            driver.view().canvas()->takeDamage(damage);
            window.present(damage);
        }
        // The server shows what it was sent once it has handled it: poll for a while.
        long differing = 0;
        waited.restart();
        do {
            QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
            differing = differingPixels(reader, window.winId(), canvas);
        } while (differing != 0 && waited.elapsed() < 5000);
        EXPECT_EQ(differing, 0) << "after frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Server, LivePresent, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithSharedMemory" : "WithoutSharedMemory";
                         });

}  // namespace
