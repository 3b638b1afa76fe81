// What `saverhost run` shows of a Crawlgrid view on X11, read back from the window of an Xvfb
// of the test's own: exactly the view's pixels, frame after frame, whether the server offers
// MIT-SHM or not.
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "OwnXServer.h"
#include "TempDir.h"
#include "WindowPixels.h"
#include "run/SaverWindow.h"
#include "run/X11Presenter.h"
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
    const int w = canvas.width(), h = canvas.height();
    const std::vector<std::uint32_t> shown = reader.pixels(window, w, h);
    if (shown.empty())
        return long(w) * h;
    long differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += shown[std::size_t(y) * w + x] != (canvas.row(y)[x] & 0xffffff);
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

// A picture made smaller and then larger than it was shows exactly at every size: the first
// goes as a plain put, the second makes the shared segment, the smaller ones reuse it and a
// larger one outgrows it.
TEST(LivePresentResized, EverySizeShowsExactlyTheCanvas)
{
    OwnXServer server("1024x768", {"-noreset"});
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const WindowReader reader(server.display().c_str());
    ASSERT_TRUE(reader.isOpen());
    const unsigned long window = reader.mappedWindow(900, 700);
    const std::unique_ptr<X11Presenter> presenter = X11Presenter::create(server.display().c_str(), window);
    ASSERT_TRUE(presenter && presenter->usesSharedMemory());
    Canvas canvas(640, 400);
    double shade = 0.2;
    for (const auto& [w, h] : {std::pair{640, 400}, {640, 400}, {320, 200}, {500, 390}, {900, 700}}) {
        canvas.resize(w, h);
        canvas.fillRect(makeRect(0, 0, w, h), Color::colorWithCalibratedRed(shade, 0.5, 1 - shade, 1), false);
        canvas.fillRect(makeRect(w / 4, h / 3, w / 3, h / 5), Color::colorWithCalibratedRed(1, shade, 0, 1), false);
        shade += 0.2;
        presenter->present(canvas, {PixelRect{0, 0, w, h}});
        long differing = 0;
        QElapsedTimer waited;
        waited.start();
        do
            differing = differingPixels(reader, window, canvas);
        while (differing != 0 && waited.elapsed() < 5000);
        EXPECT_EQ(differing, 0) << "at " << w << " x " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(Server, LivePresent, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithSharedMemory" : "WithoutSharedMemory";
                         });

}  // namespace
