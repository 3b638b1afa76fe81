// `render --every 1` at 1920 x 1080: frames drawn and written as PNG files per second, through
// the render's writer (encoders on worker threads), against drawing and saving each frame with
// Qt's PNG writer on one thread. Also the size of the files against Qt's, and the encoder's CPU
// time and bytes per frame on one thread against an RGB PNG encoder with zlib at level 6 (and
// the bytes against zlib at level 4) over the same filter's rows.
#include "BenchRatio.h"
#include "FrameDriver.h"
#include "LoadedBundle.h"
#include "TempDir.h"
#include "ViewImage.h"
#include "render/PngEncoder.h"
#include "render/PngWriter.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/host/HostServices.h>

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace saverkit;

namespace {

constexpr int width = 1920, height = 1080;
constexpr int framesPerRender = 30;

// A Crawlgrid colony of forty ants on 4-pixel cells, a minute into its run: a picture like the
// README's, drawn on for every frame measured.
struct Stage {
    Stage()
    {
        HostServices::setConfigDirectory(configDir.str());
        ScreenSaverDefaults* settings = ScreenSaverDefaults::defaultsForModuleWithName("crawlgrid");
        settings->setObject("1.0.2", "version");
        settings->setInteger(4, "antSize");
        settings->setInteger(40, "antNumber");
        settings->setBool(false, "antsCentered");
        settings->setInteger(2, "colorMode");
        settings->setInteger(12, "colorNumber");
        settings->setBool(true, "torusMode");
        settings->synchronize();
        srandom(3);
        bundle = std::make_unique<LoadedBundle>(findBundle("crawlgrid"));
        driver = std::make_unique<FrameDriver>(*bundle, makeRect(0, 0, width, height), false, nullptr);
        driver->start();
        for (int i = 0; i < 1800; ++i)
            driver->tick();
    }

    std::string file(int frame) const { return out.file("crawlgrid-" + std::to_string(frame) + ".png"); }

    TempDir configDir, out;
    std::unique_ptr<LoadedBundle> bundle;
    std::unique_ptr<FrameDriver> driver;
};

Stage& stage()
{
    static Stage s;
    return s;
}

// The render's PNG bytes over Qt's for the same frames.
double sizeRatio(Stage& s)
{
    double render = 0, qt = 0;
    for (int frame = 0; frame < framesPerRender; ++frame) {
        s.driver->tick();
        const QImage picture = viewImage(*s.driver);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        qt += double(bytes.size());
        render += double(encodePng(picture).size());
    }
    return render / qt;
}

void BM_RenderEveryFrameQtOneThread(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        for (int frame = 0; frame < framesPerRender; ++frame) {
            s.driver->tick();
            if (!viewImage(*s.driver).save(QString::fromStdString(s.file(frame)), "PNG")) {
                state.SkipWithError(("Qt could not write " + s.file(frame)).c_str());
                return;
            }
        }
    }
}
BENCHMARK(BM_RenderEveryFrameQtOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RenderEveryFrame(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        PngWriter pictures;
        for (int frame = 0; frame < framesPerRender; ++frame) {
            s.driver->tick();
            pictures.write(ownedViewImage(*s.driver), s.file(frame));
        }
        pictures.finish();
    }
    bench::reportFigure("render --every 1 1080p PNG bytes against Qt's default (goal at most 1.5)", sizeRatio(s));
    // How many encoders the machine gave the render: context in the log, not a measured figure.
    state.counters["encoder_threads"] = PngWriter::usableProcessors();
}
BENCHMARK(BM_RenderEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A minute of frames, drawn once: what the one-thread encoders below compress.
const std::vector<QImage>& someFrames()
{
    static const std::vector<QImage> frames = [] {
        Stage& s = stage();
        std::vector<QImage> pictures;
        for (int frame = 0; frame < 8; ++frame) {
            for (int i = 0; i < 30; ++i)
                s.driver->tick();
            pictures.push_back(ownedViewImage(*s.driver));
        }
        return pictures;
    }();
    return frames;
}

// zlib's bytes for the PNG data of every frame at `level`, or 0 when zlib failed.
std::size_t zlibBytes(const std::vector<QImage>& frames, int level)
{
    std::size_t total = 0;
    std::vector<std::uint8_t> lines;
    std::vector<Bytef> out;
    for (const QImage& picture : frames) {
        filterScanlines(picture, lines);
        uLongf size = compressBound(uLong(lines.size()));
        out.resize(size);
        if (compress2(out.data(), &size, lines.data(), uLong(lines.size()), level) != Z_OK)
            return 0;
        total += size;
    }
    return total;
}

// CPU seconds of the calling thread: other processes on the machine do not inflate it.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_EncodePngZlibLevel6(benchmark::State& state)
{
    const std::vector<QImage>& frames = someFrames();
    for (auto _ : state) {
        const double start = threadSeconds();
        if (zlibBytes(frames, 6) == 0) {
            state.SkipWithError("zlib failed");
            return;
        }
        state.SetIterationTime(threadSeconds() - start);
    }
}
BENCHMARK(BM_EncodePngZlibLevel6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_EncodePng(benchmark::State& state)
{
    const std::vector<QImage>& frames = someFrames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        bytes = 0;
        for (const QImage& picture : frames)
            bytes += encodePng(picture).size();
        state.SetIterationTime(threadSeconds() - start);
    }
    const std::size_t zlibLevel4 = zlibBytes(frames, 4);
    if (zlibLevel4 == 0) {
        state.SkipWithError("zlib failed");
        return;
    }
    bench::reportFigure("PNG 1080p bytes against zlib level 4 over RGB rows, the encoder before (goal at most 1.05)",
                        double(bytes) / double(zlibLevel4));
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

SAVER_BENCH_RATIO("PNG encoding CPU per 1080p frame against one-thread zlib level 6 (goal at most 0.5)",
                  "BM_EncodePng/iterations:3/manual_time", "BM_EncodePngZlibLevel6/iterations:3/manual_time");

// Time per frame of Qt's one thread over the render's: written frames per second, render's
// against Qt's.
SAVER_BENCH_RATIO("render --every 1 1080p frames per second against one thread of Qt's PNG (goal at least 8)",
                  "BM_RenderEveryFrameQtOneThread/iterations:3/real_time",
                  "BM_RenderEveryFrame/iterations:3/real_time");

}  // namespace
