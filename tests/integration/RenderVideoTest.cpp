// `saverhost render --video`: each format decodes, with the same libraries, to the frames of
// the render at its frame rate, and each frame is the PNG of that frame within the codec's loss.
#include "DecodedVideo.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

namespace {

// One format the parameterized test runs with. The extension also becomes the test's name suffix,
// so each must be unique and hold only letters, digits or underscores.
struct VideoCase {
    std::string extension;
    // Infinity selects an exact image comparison instead of a psnr() threshold.
    double minimumPsnr;  // infinity: the very pixels
};

// Peak signal-to-noise ratio over the three colour channels, in decibels.
double psnr(const QImage& a, const QImage& b)
{
    // Both images must have the same, non-empty size: the loops and the mean use the size of `a`
    // alone. The caller asserts the decoded frame's size first.
    double squares = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squares += double(d) * d;
        }
    // The mean is per channel, hence the 3. For example, a mean squared error of 65.025 gives
    // 65025 / 65.025 = 1000, which is 30 dB: an error of about 8 levels out of 255.
    const double mean = squares / (3.0 * a.width() * a.height());
    // Identical images would divide by zero; infinity passes any minimum instead.
    return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

class RenderVideo : public testing::TestWithParam<VideoCase> {};

TEST_P(RenderVideo, DecodesToTheRendersFramesAtItsRate)
{
    constexpr int frames = 24;
    // Must agree with the "10" passed to --fps below, since the expected times are computed from
    // it.
    constexpr double fps = 10;
    TempDir out, config;
    const std::string video = out.file("fixture." + GetParam().extension);
    HostProcess host;
    // One run writes both the PNGs and the video, so the two show the same frames; --every 1 gives
    // each video frame a PNG to be compared with. Only the video's extension names the format.
    const ProcessResult result
        = host.run({"render", "fixture", "--size", "64x48", "--frames", std::to_string(frames), "--fps", "10",
                    "--every", "1", "--out", out.str(), "--video", video, "--config-dir", config.str()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, fs::canonical(out.path()).string() + "\n" + video + "\n");

    const DecodedVideo decoded = decodedVideo(video);
    // Fatal on a mismatch, because the loop below indexes the decoded frames up to this count.
    ASSERT_EQ(decoded.frames.size(), std::size_t(frames));
    for (int n = 0; n < frames; ++n) {
        SCOPED_TRACE(n);
        char name[32];
        std::snprintf(name, sizeof name, "fixture-%06d.png", n);
        // QImage's equality also compares pixel formats, so the PNG is brought to RGB32 before the
        // exact comparison.
        const QImage png = QImage(QString::fromStdString(out.file(name))).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.frames[n].size(), QSize(64, 48));
        // Frame 3 is due at 0.3 s. Rounding to a hundredth moves a time by at most 0.005 s, just
        // inside the tolerance.
        EXPECT_NEAR(decoded.times[n], n / fps, 0.006);  // GIF counts in hundredths of a second
        if (std::isinf(GetParam().minimumPsnr))
            EXPECT_EQ(decoded.frames[n], png);
        else
            EXPECT_GE(psnr(decoded.frames[n], png), GetParam().minimumPsnr);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderVideo,
                         testing::Values(VideoCase{"webm", 30}, VideoCase{"mp4", 30}, VideoCase{"gif", INFINITY},
                                         VideoCase{"apng", INFINITY}),
                         [](const auto& info) { return info.param.extension; });

// A colony's GIF is lossless: with its default colours, and with more shades than one palette
// holds, so that later frames bring colours of their own.
TEST(RenderVideo, ACrawlgridGifDecodesToItsPngs)
{
    struct Colours {
        const char* antSize;
        const char* colorNumber;
    };
    for (const Colours& colours : {Colours{"4", "12"}, Colours{"6", "120"}}) {
        SCOPED_TRACE(std::string("cells ") + colours.antSize + ", colours " + colours.colorNumber);
        TempDir out, config;
        HostProcess host(BUILD_SAVERS_DIR);
        // The first pair is spelled out because the list's element type is deduced from it; the
        // bare braces after it could not supply one. The settings go to the config folder that the
        // render below reads.
        for (const auto& [key, value] : {std::pair{"antSize", colours.antSize},
                                         {"colorNumber", colours.colorNumber},
                                         {"colorMode", "2"},
                                         {"antNumber", "400"}})
            ASSERT_EQ(
                host.run({"defaults", "write", "crawlgrid", key, "-int", value, "--config-dir", config.str()}).status,
                0);
        constexpr int frames = 60;
        const std::string video = out.file("crawlgrid.gif");
        const ProcessResult result
            = host.run({"render", "crawlgrid", "--size", "200x150", "--frames", std::to_string(frames), "--every", "1",
                        "--seed", "5", "--out", out.str(), "--video", video, "--config-dir", config.str()});
        ASSERT_EQ(result.status, 0) << result.err;
        const DecodedVideo decoded = decodedVideo(video);
        ASSERT_EQ(decoded.frames.size(), std::size_t(frames));
        for (int n = 0; n < frames; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "crawlgrid-%06d.png", n);
            // Stops at the first frame that differs, so a failure names where the GIF went wrong.
            ASSERT_EQ(decoded.frames[n],
                      QImage(QString::fromStdString(out.file(name))).convertToFormat(QImage::Format_RGB32))
                << "frame " << n;
        }
    }
}

TEST(RenderVideoErrors, AFolderUnderTheNameIsRefusedBeforeTheFirstFrame)
{
    TempDir out, config;
    fs::create_directory(out.path() / "fixture.gif");
    HostProcess host;
    const ProcessResult result
        = host.run({"render", "fixture", "--video", out.file("fixture.gif"), "--config-dir", config.str()});
    // A bad argument ends with status 2, unlike the 1 of a render that fails while writing.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "saverhost: --video " + out.file("fixture.gif") + " is a folder\n");
    EXPECT_TRUE(fs::is_empty(out.path() / "fixture.gif"));
}

}  // namespace
