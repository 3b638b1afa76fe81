// The bytes of `render --video x.gif` for 300 frames of Crawlgrid at its default settings and
// 800 x 600, against FFmpeg's own command line making a GIF of the same frames (written as PNG
// files) through palettegen and paletteuse: both lossless for these frames.
#include "BenchRatio.h"
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "TempDir.h"
#include "ViewImage.h"
#include "render/GifWriter.h"
#include "render/PngWriter.h"
#include <saverkit/host/HostServices.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

using namespace saverkit;

namespace {

// One pass over the view's frames feeds two writers, so both GIFs come from identical pictures:
// GifWriter encodes directly, while PngWriter leaves numbered files for ffmpeg to read afterwards.
// The result is a ratio of file sizes; ffmpeg runs after the timed loop.
constexpr int width = 800, height = 600, frames = 300;
constexpr double framesPerSecond = 30;

void BM_GifBytesAgainstFfmpeg(benchmark::State& state)
{
    TempDir config, out;
    HostServices::setConfigDirectory(config.str());
    srandom(3);
    const LoadedBundle bundle(findBundle("crawlgrid"));
    FrameDriver driver(bundle, makeRect(0, 0, width, height), false, nullptr);
    driver.start();
    const std::string ours = out.file("ours.gif"), theirs = out.file("ffmpeg.gif");
    for (auto _ : state) {
        GifWriter gif(ours, width, height, framesPerSecond);
        PngWriter pictures;
        for (int n = 0; n < frames; ++n) {
            driver.tick();
            // The picture must own its pixels, because PngWriter's encoders work on other threads
            // while later ticks draw. The GIF takes it first, since the move below gives it away.
            QImage picture = ownedViewImage(driver);
            gif.addFrame(picture);
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", n);
            pictures.write(std::move(picture), out.file(name));
        }
        // All PNG files must be complete before ffmpeg reads them.
        pictures.finish();
        gif.finish();
    }
    // palettegen needs the whole stream to make its one palette, so the input is split and the
    // second copy is mapped with it. The rate matches `framesPerSecond`.
    const std::string command = "ffmpeg -nostdin -v error -y -framerate 30 -i '" + out.file("frame-%06d.png")
        + "' -vf 'split[a][b];[a]palettegen[p];[b][p]paletteuse' '" + theirs + "'";
    const int status = std::system(command.c_str());
    if (status != 0) {
        // The shell exits with 127 when it can't find a command.
        const bool absent = WIFEXITED(status) && WEXITSTATUS(status) == 127;
        state.SkipWithError(absent ? "ffmpeg is not installed (scripts/install-deps.sh --test)" : "ffmpeg failed");
        return;
    }
    // Above 1, our file is the larger: 1.1 means ten per cent more bytes.
    bench::reportFigure("GIF bytes of 300 Crawlgrid frames against FFmpeg's palettegen/paletteuse (goal at most 1.1)",
                        double(std::filesystem::file_size(ours)) / double(std::filesystem::file_size(theirs)));
}
BENCHMARK(BM_GifBytesAgainstFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
