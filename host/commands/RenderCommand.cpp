/*
 * Renders a module without a display, frame by frame on a virtual clock, into PNG files, a video
 * or both. The options and the PNG folder are checked before the bundle is loaded, so a mistake
 * there costs no rendering. The host services (context factory, clock, screen) are then set up
 * before the window and the driver that rely on them. Each turn of the loop sets the clock, ticks
 * the driver and hands the picture to the writers that want it. The result paths go to stdout only
 * once the writers have finished.
 */
#include "Arguments.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "LoadedBundle.h"
#include "MemoryLimit.h"
#include "RandomSeed.h"
#include "RasteriserThreads.h"
#include "ViewImage.h"
#include "render/PngWriter.h"
#include "render/ProgressBar.h"
#include "render/VideoWriter.h"
#include "run/SessionServices.h"
#include <saverkit/Screen.h>
#include <saverkit/host/HostServices.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <unistd.h>

using namespace saverkit;

namespace fs = std::filesystem;

namespace {

// The defaults make 300 frames at 30 a second, ten seconds of animation, and keep one PNG of the
// last frame in the current folder.
struct RenderOptions {
    PixelSize size{800, 600};
    long frames = 300;
    double fps = 30;
    long every = 0;  // 0: only the last frame (the option itself takes 1 and more)
    std::optional<unsigned> seed;
    std::string out = ".";
    std::optional<std::string> video;
};

// The output folder must exist and take new files; checked by making (and removing) one, since
// permission bits do not tell the whole story (read-only mounts, root).
std::string checkedOutputFolder(const std::string& folder)
{
    // With an error code these checks do not throw; a folder that cannot be looked up is reported
    // as missing.
    std::error_code error;
    if (!fs::exists(folder, error))
        throw UsageError("--out " + oneLine(folder) + ": no such folder");
    if (!fs::is_directory(folder, error))
        throw UsageError("--out " + oneLine(folder) + " is not a folder");
    std::string probe = folder + "/.saverhost-probe-XXXXXX";
    // mkstemp puts the real name in place of the X's, so `probe` is then the name to unlink.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw UsageError("--out " + oneLine(folder) + " is not writable: " + std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
    return fs::canonical(folder, error).string();
}

// Frame numbers have as many digits as the render's last one needs, six at least, so that the
// files of one render sort in frame order.
int frameNumberWidth(long frames)
{
    // Frames count from 0: 1000000 frames end at 999999 and fit in six digits, one more frame
    // needs seven.
    return std::max(6, int(std::to_string(frames - 1).size()));
}

// Frame 42 at width 6 becomes module-000042.png; a number already wide enough is left as it is.
std::string frameFileName(const std::string& folder, const std::string& module, long frame, int width)
{
    std::string number = std::to_string(frame);
    if (int(number.size()) < width)
        number.insert(0, std::size_t(width) - number.size(), '0');
    return folder + "/" + module + "-" + number + ".png";
}

}  // namespace

int renderCommand(Arguments& args)
{
    RenderOptions options;
    if (auto size = args.takeOption("--size"))
        options.size = parseSize("--size", *size);
    if (auto frames = args.takeOption("--frames"))
        options.frames = parseCount("--frames", *frames, 1, std::numeric_limits<int>::max());
    if (auto fps = args.takeOption("--fps"))
        options.fps = parseRate("--fps", *fps);
    if (auto every = args.takeOption("--every"))
        options.every = parseCount("--every", *every, 1, std::numeric_limits<int>::max());
    if (auto seed = args.takeOption("--seed"))
        options.seed = parseSeed("--seed", *seed);
    if (auto out = args.takeOption("--out"))
        options.out = *out;
    options.video = args.takeOption("--video");
    const std::string module = takeModuleWord(args);
    args.expectEnd();

    stayOffTheSessionBus();
    // A video is the whole result unless PNG files are asked for too; without one, the last
    // frame's PNG is.
    const bool writesPictures = !options.video || options.every > 0;
    const std::string folder = writesPictures ? checkedOutputFolder(options.out) : std::string();
    LoadedBundle bundle(findBundle(module));
    const std::string& name = bundle.info().moduleName;
    std::optional<VideoWriter> video;
    if (options.video)
        video.emplace(*options.video, options.size.width, options.size.height, options.fps);

    RasteriserThreads::boundForMemory(options.size.width, options.size.height, options.fps);
    MemoryLimit::useLeanSetUp();
    // The factory holds `options` by reference, so it must not be called after this function
    // returns. It only decides whether there is room: bad_alloc refuses the context, null leaves
    // the making of it to the kit.
    HostServices::setContextFactory(
        [&options](OpenGLView&, const OpenGLPixelFormat&) -> std::unique_ptr<OpenGLContext> {
            if (!MemoryLimit::hasRoomForOpenGL(options.size.width, options.size.height))
                throw std::bad_alloc();
            return nullptr;  // the kit's own headless context
        });
    // The seed and the clock's frame 0 are in place before the driver starts, so the module's
    // start already sees both.
    seedRandomGenerator(options.seed);
    HostServices::useVirtualClock(options.fps);
    HostServices::setClockFrame(0);
    const Rect frame = makeRect(0, 0, options.size.width, options.size.height);
    // The one screen is exactly the picture's size. It must be set before the window asks for the
    // main screen.
    HostServices::setScreens({Screen(0, frame)});
    Window window(Screen::mainScreen());

    FrameDriver driver(bundle, frame, false, &window);
    driver.start();
    {
        // This block ends the progress bar and the PNG writer before the driver stops and the
        // paths are printed.
        ProgressBar progress("rendering " + name, options.frames);
        PngWriter pictures;
        const int numberWidth = frameNumberWidth(options.frames);
        for (long n = 0; n < options.frames; ++n) {
            // The clock moves first, so that the tick draws frame n at its own time.
            HostServices::setClockFrame(n);
            driver.tick();
            const bool last = n + 1 == options.frames;
            // With 250 frames and --every 100 the files are frames 99, 199 and 249: the last frame
            // is written even when it is no multiple.
            const bool png = writesPictures && (last || (options.every > 0 && (n + 1) % options.every == 0));
            if (png || video) {
                // The PNG writer takes the picture over, so it gets one that owns its pixels.
                QImage picture = png ? ownedViewImage(driver) : viewImage(driver);
                if (picture.isNull())
                    throw CommandFailure("the picture of frame " + std::to_string(n) + " cannot be read");
                // The video comes first, since the move into the PNG writer gives the picture
                // away.
                if (video)
                    video->addFrame(picture);
                if (png)
                    pictures.write(std::move(picture), frameFileName(folder, name, n, numberWidth));
            }
            progress.update(n + 1);
        }
        pictures.finish();
        if (video)
            video->finish();
    }
    driver.stop();
    if (writesPictures)
        std::printf("%s\n", folder.c_str());
    if (video)
        std::printf("%s\n", fs::absolute(*options.video).lexically_normal().c_str());
    return 0;
}
