#include "Arguments.h"
#include "BundleLoader.h"
#include "Commands.h"
#include "FrameDriver.h"
#include "HostError.h"
#include "ProgressBar.h"
#include "RasteriserThreads.h"
#include "ViewImage.h"
#include "common/Clock.h"
#include "common/Screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RenderOptions {
    PixelSize size{800, 600};
    long frames = 300;
    double fps = 30;
    long every = 0;  // 0: only the last frame
    std::optional<unsigned> seed;
    std::string out = ".";
};

// The output folder must exist and take new files; checked by making (and removing) one, since
// permission bits do not tell the whole story (read-only mounts, root).
std::string checkedOutputFolder(const std::string& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error))
        throw UsageError("--out " + oneLine(folder) + ": no such folder");
    if (!fs::is_directory(folder, error))
        throw UsageError("--out " + oneLine(folder) + " is not a folder");
    std::string probe = folder + "/.saverhost-probe-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw UsageError("--out " + oneLine(folder) + " is not writable: " + std::strerror(errno));
    close(fd);
    unlink(probe.c_str());
    return fs::canonical(folder, error).string();
}

std::string frameFileName(const std::string& folder, const std::string& module, long frame)
{
    char number[32];
    std::snprintf(number, sizeof number, "%06ld", frame);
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
        options.every = parseCount("--every", *every, 0, std::numeric_limits<int>::max());
    if (auto seed = args.takeOption("--seed"))
        options.seed = parseSeed("--seed", *seed);
    if (auto out = args.takeOption("--out"))
        options.out = *out;
    const std::string module = args.takePositional("MODULE");
    args.expectEnd();

    const std::string folder = checkedOutputFolder(options.out);
    LoadedBundle bundle(findBundle(module));
    const std::string& name = bundle.info().moduleName;

    RasteriserThreads::boundForMemory(options.size.width, options.size.height, options.fps);
    if (options.seed)
        srandom(*options.seed);
    Clock::useVirtual(options.fps);
    Clock::setFrame(0);
    const Rect frame = makeRect(0, 0, options.size.width, options.size.height);
    Screen::setScreens({Screen(0, frame)});
    Window window(Screen::mainScreen());

    FrameDriver driver(bundle, frame, false, &window);
    driver.start();
    {
        ProgressBar progress("rendering " + name, options.frames);
        for (long n = 0; n < options.frames; ++n) {
            Clock::setFrame(n);
            driver.tick();
            const bool last = n + 1 == options.frames;
            if (last || (options.every > 0 && (n + 1) % options.every == 0)) {
                const std::string file = frameFileName(folder, name, n);
                if (!writeViewImage(driver, file))
                    throw CommandFailure("could not write " + file);
            }
            progress.update(n + 1);
        }
    }
    driver.stop();
    std::printf("%s\n", folder.c_str());
    return 0;
}
