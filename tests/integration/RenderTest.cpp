// `saverhost render` end to end: the fixture's pattern in the PNG files, frame by frame.
#include "HostProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sched.h>

namespace {

constexpr QRgb red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

// The top-left corners of the pixels of `colour` in the image.
std::vector<QPoint> pixelsOf(const QImage& image, QRgb colour)
{
    std::vector<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                found.push_back(QPoint(x, y));
    return found;
}

// The 4x4 square whose lower-left corner is at view (x, viewY) in an image `height` rows high.
std::vector<QPoint> square(int x, int viewY, int height)
{
    std::vector<QPoint> points;
    for (int row = height - viewY - 4; row < height - viewY; ++row)
        for (int column = x; column < x + 4; ++column)
            points.push_back(QPoint(column, row));
    return points;
}

TEST(Render, WritesEveryKthAndTheLastFrameWithTheFixturesPattern)
{
    TempDir out, config;
    HostProcess host;
    const ProcessResult result = host.run({"render", "fixture", "--size", "64x48", "--frames", "10", "--every", "4",
                                           "--fps", "2", "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::filesystem::canonical(out.path()).string() + "\n");
    EXPECT_EQ(out.entries(),
              (std::vector<std::string>{"fixture-000003.png", "fixture-000007.png", "fixture-000009.png"}));

    for (int frame : {3, 7, 9}) {
        SCOPED_TRACE(frame);
        char name[32];
        std::snprintf(name, sizeof name, "fixture-%06d.png", frame);
        const QImage image(QString::fromStdString((out.path() / name).string()));
        ASSERT_EQ(image.size(), QSize(64, 48));
        // Red follows the frame number, green the virtual clock at 2 frames a second.
        EXPECT_EQ(pixelsOf(image, red), square((2 * frame) % 60, 8, 48));
        EXPECT_EQ(pixelsOf(image, green), square((4 * (frame / 2)) % 60, 16, 48));
        EXPECT_EQ(pixelsOf(image, blue).size(), 1u);
        EXPECT_EQ(pixelsOf(image, 0xff000000).size(), std::size_t(64 * 48 - 16 - 16 - 1));
    }
}

TEST(Render, SeedsTheRandomGeneratorOnceBeforeTheView)
{
    for (unsigned seed : {42u, 1234567u}) {
        SCOPED_TRACE(seed);
        TempDir out, config;
        HostProcess host;
        const ProcessResult result = host.run({"render", "fixture", "--size", "200x30", "--frames", "1", "--seed",
                                               std::to_string(seed), "--out", out.str(), "--config-dir", config.str()});
        ASSERT_EQ(result.status, 0) << result.err;
        const QImage image(QString::fromStdString((out.path() / "fixture-000000.png").string()));
        srandom(seed);
        const int expectedX = int(random() % 200);
        EXPECT_EQ(pixelsOf(image, blue), (std::vector<QPoint>{QPoint(expectedX, 29)}));
    }
}

// The PNG bytes of one short Crawlgrid render, each on a first run of its own.
std::string crawlgridPicture(const std::vector<std::string>& extra)
{
    TempDir out, config;
    HostProcess host(BUILD_SAVERS_DIR);
    std::vector<std::string> args = {"render", "crawlgrid", "--size",  "120x90",       "--frames",
                                     "40",     "--out",     out.str(), "--config-dir", config.str()};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult result = host.run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return readFile(out.path() / "crawlgrid-000039.png");
}

TEST(Render, ShowsANewColonyEveryTimeUnlessSeeded)
{
    const std::string first = crawlgridPicture({}), second = crawlgridPicture({});
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    const std::string seeded = crawlgridPicture({"--seed", "7"});
    ASSERT_FALSE(seeded.empty());
    EXPECT_EQ(seeded, crawlgridPicture({"--seed", "7"}));
}

// Every file of a Crawlgrid render, written by as many encoders as there are processors, has
// the bytes of the same render on one processor.
TEST(Render, ParallelEncodingWritesTheBytesOfAOneProcessorRender)
{
    const auto render = [](const TempDir& out) {
        TempDir config;
        HostProcess host(BUILD_SAVERS_DIR);
        const ProcessResult result = host.run({"render", "crawlgrid", "--size", "640x400", "--frames", "90", "--every",
                                               "1", "--seed", "7", "--out", out.str(), "--config-dir", config.str()});
        EXPECT_EQ(result.status, 0) << result.err;
    };
    TempDir parallel, single;
    render(parallel);
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the render inherits it
    render(single);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);

    ASSERT_EQ(parallel.entries().size(), 90u);
    EXPECT_EQ(parallel.entries(), single.entries());
    for (const std::string& name : parallel.entries())
        EXPECT_EQ(readFile(parallel.path() / name), readFile(single.path() / name)) << name;
}

TEST(Render, ProgressGoesNowhereWhenStderrIsNotATerminal)
{
    TempDir out, config;
    HostProcess host;
    const ProcessResult result = host.run(
        {"render", "fixture", "--size", "16x16", "--frames", "3", "--out", out.str(), "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// The program and its libraries look for what they link in their own folder and the system's,
// never in the folder they are started from: files there named like those libraries are not
// loaded.
TEST(Render, LibrariesNamedInTheCurrentFolderAreNotLoaded)
{
    TempDir out, config, folder;
    for (const char* name : {"libQt6Core.so.6", "libQt6Gui.so.6", "libX11.so.6", "libcairo.so.2", "libpng16.so.16"})
        writeFile(folder.path() / name, "not a library\n");
    HostProcess host;
    const ProcessResult result
        = host.runScript("cd " + shellQuoted(folder.str())
                         + " && \"$1\" render fixture --size 8x8 "
                           "--frames 1 --out "
                         + shellQuoted(out.str()) + " --config-dir " + shellQuoted(config.str()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(out.entries(), std::vector<std::string>{"fixture-000000.png"});
}

}  // namespace
