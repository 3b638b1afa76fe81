// saverhost under a Wayland compositor (a headless weston of each test's own): both modules in
// a window and full screen, and the settings window, drawn as weston's screenshot shows them.
#include "HostProcess.h"
#include "OwnWaylandServer.h"
#include "TestName.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int outputWidth = 800, outputHeight = 600;

QImage screenshot(const OwnWaylandServer& server)
{
    const std::string png = server.screenshotPng();
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG")
        .convertToFormat(QImage::Format_RGB32);  // weston leaves alpha undefined under opaque windows
}

// The colours of a picture, as 0xRRGGBB.
std::set<QRgb> coloursOf(const QImage& picture)
{
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y) & 0xffffff);
    return colours;
}

struct Drawn {
    double blackShare = 0;  // of the whole output
    int newPixels = 0;      // neither black nor of a colour the empty desktop has
};

Drawn measure(const QImage& picture, const std::set<QRgb>& desktop)
{
    Drawn drawn;
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y) & 0xffffff;
            black += colour == 0;
            drawn.newPixels += colour != 0 && !desktop.count(colour);
        }
    drawn.blackShare = picture.isNull() ? 0 : double(black) / (picture.width() * picture.height());
    return drawn;
}

struct Case {
    const char* what;
    std::vector<std::string> arguments;
    double minimumBlackShare;  // the saver's black background, or the preview's
    bool quitsOnSigterm;       // run does, cleanly; the settings window simply ends
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class UnderWayland : public testing::TestWithParam<Case> {};

TEST_P(UnderWayland, DrawsTheSaver)
{
    const Case& c = GetParam();
    OwnWaylandServer server(outputWidth, outputHeight);
    ASSERT_FALSE(server.socket().empty()) << server.log();

    // The empty desktop, once the shell has drawn its background and panel.
    QImage desktop;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
        desktop = screenshot(server);
        if (!desktop.isNull() && measure(desktop, {}).blackShare < 0.5)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(desktop.isNull()) << "weston-screenshooter read nothing back\n" << server.log();
    ASSERT_LT(measure(desktop, {}).blackShare, 0.5) << "the desktop shell drew nothing";
    const std::set<QRgb> desktopColours = coloursOf(desktop);

    HostProcess host(BUILD_SAVERS_DIR);
    host.setEnvironment("QT_QPA_PLATFORM", "wayland");
    host.setEnvironment("WAYLAND_DISPLAY", server.socket());
    host.setEnvironment("DISPLAY", "");
    host.start(c.arguments);

    Drawn drawn;
    QImage picture;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < deadline && host.running();) {
        picture = screenshot(server);
        drawn = measure(picture, desktopColours);
        if (drawn.blackShare >= c.minimumBlackShare && drawn.newPixels >= 20)
            break;
        std::this_thread::sleep_for(200ms);
    }
    const bool stillRunning = host.running();
    host.signal(SIGTERM);
    const ProcessResult run = host.finish(10000);
    EXPECT_TRUE(stillRunning) << "ended by itself: " << run.err;
    if (c.quitsOnSigterm) {
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(run.err.find("Protocol error"), std::string::npos) << run.err;
    EXPECT_GE(drawn.blackShare, c.minimumBlackShare);
    EXPECT_GE(drawn.newPixels, 20) << "nothing of the saver on the screen";
}

INSTANTIATE_TEST_SUITE_P(
    BothModules, UnderWayland,
    testing::Values(Case{"astrowhirl in a window", {"run", "astrowhirl", "--window", "--seed", "7"}, 0.6, true},
                    Case{"astrowhirl full screen", {"run", "astrowhirl", "--seed", "7"}, 0.9, true},
                    Case{"crawlgrid in a window", {"run", "crawlgrid", "--window", "--seed", "7"}, 0.6, true},
                    Case{"crawlgrid full screen", {"run", "crawlgrid", "--seed", "7"}, 0.9, true},
                    Case{"astrowhirl settings window", {"settings", "astrowhirl"}, 0.2, false},
                    Case{"crawlgrid settings window", {"settings", "crawlgrid"}, 0.2, false}),
    [](const testing::TestParamInfo<Case>& info) { return testNameFrom(info.param.what); });

}  // namespace
