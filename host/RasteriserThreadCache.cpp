/*
 * Remembers a thread count per key in a small text file, newest line first, and uses process CPU
 * time to tell when a remembered count has become too slow. Lookups, additions and removals read
 * the whole file again, and changes write it out anew, so no copy stays in memory between calls.
 * KeptCountWatch closes the loop: told of each frame drawn, it calls forget() on its key once the
 * CPU cost per thread exceeds the frame period.
 */
#include "RasteriserThreadCache.h"

#include "LoadedBundle.h"
#include "render/AtomicFile.h"
#include <saverkit/host/HostServices.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Enough for every module at a few sizes; the oldest lines go first.
constexpr std::size_t maxLines = 64;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

fs::path cacheFile()
{
    std::string folder = environment("XDG_CACHE_HOME");
    if (folder.empty() || folder.front() != '/') {
        const std::string home = environment("HOME");
        // With neither variable usable the path is empty: lines() then finds nothing and store()
        // returns at once.
        if (home.empty())
            return {};
        folder = home + "/.cache";
    }
    return fs::path(folder) / "saverhost" / "rasteriser-threads";
}

std::string contents(const fs::path& file)
{
    // A file that cannot be opened reads as empty, so a missing cache has no lines and missing
    // settings still give a digest.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// FNV-1a: a short, stable name for the settings' bytes.
std::uint64_t digest(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// The installed Mesa (one file holds every driver) and what picks a driver from it.
std::string driverIdentity()
{
    std::ostringstream identity;
    std::string folder = environment("LIBGL_DRIVERS_PATH");
    if (folder.empty())
        folder = SAVERHOST_MESA_DRIVERS;
    struct stat status {};
    // Size and modification time stand in for the driver's contents, so replacing the file changes
    // the keys; if stat fails, this part is left out.
    if (stat((folder + "/swrast_dri.so").c_str(), &status) == 0)
        identity << status.st_size << ':' << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec;
    std::error_code error;
    for (const fs::directory_entry& node : fs::directory_iterator("/dev/dri", error))
        if (node.path().filename().string().rfind("renderD", 0) == 0)
            identity << ' ' << node.path().filename().string();
    for (const char* name : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE", "EGL_PLATFORM"})
        identity << ' ' << name << '=' << environment(name);
    return identity.str();
}

std::vector<std::string> lines()
{
    std::vector<std::string> all;
    std::istringstream in(contents(cacheFile()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            all.push_back(line);
    return all;
}

// "<threads> <cpu microseconds per frame> <key>"
bool lineHasKey(const std::string& line, const std::string& key)
{
    // The key contains spaces itself, so only the first two separate fields: in "2 3500 name 1.0"
    // it is "name 1.0". Without any space, first + 1 wraps to 0 and the second search fails too.
    const std::size_t first = line.find(' '), second = line.find(' ', first + 1);
    return second != std::string::npos && line.compare(second + 1, std::string::npos, key) == 0;
}

// A cache: when it cannot be written the next start measures again, nothing worse.
void store(const std::vector<std::string>& all)
{
    const fs::path file = cacheFile();
    if (file.empty())
        return;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::string text;
    for (const std::string& line : all)
        text += line + '\n';
    try {
        AtomicFile out(file.string());
        out.write(text.data(), text.size());
        out.commit();
    } catch (const std::exception&) {
    }
}

}  // namespace

namespace RasteriserThreadCache {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::string keyFor(const LoadedBundle& bundle, int width, int height, double framesPerSecond)
{
    const std::string module = bundle.info().moduleName;
    const fs::path settings = fs::path(saverkit::HostServices::configDirectory()) / (module + ".ini");
    std::ostringstream key;
    key << module << ' ' << bundle.info().version << " settings " << std::hex << digest(contents(settings)) << std::dec
        << ' ' << width << 'x' << height << '@' << framesPerSecond << " driver " << driverIdentity();
    std::string text = key.str();
    // A line break inside the key would split its entry in two when lines() reads the file back.
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::optional<int> kept(const std::string& key)
{
    for (const std::string& line : lines())
        if (lineHasKey(line, key))
            return std::atoi(line.c_str());
    return std::nullopt;
}

void keep(const std::string& key, int threads, double cpuSecondsPerFrame)
{
    std::vector<std::string> all{std::to_string(threads) + ' ' + std::to_string(long(cpuSecondsPerFrame * 1e6)) + ' '
                                 + key};
    // Older lines follow the new one in order until maxLines is reached, so the last ones drop
    // out. Skipping lines with the same key leaves one entry per key.
    for (const std::string& line : lines())
        if (!lineHasKey(line, key) && all.size() < maxLines)
            all.push_back(line);
    store(all);
}

void forget(const std::string& key)
{
    std::vector<std::string> all = lines();
    const auto before = all.size();
    std::erase_if(all, [&](const std::string& line) { return lineHasKey(line, key); });
    if (all.size() != before)
        store(all);
}

}  // namespace RasteriserThreadCache

// A count of 0 (driver left alone) is treated as one thread, which keeps the later division valid.
// At 60 frames a second the check comes every 60 frames; at very low rates, after every frame.
KeptCountWatch::KeptCountWatch(std::string key, int threads, double framesPerSecond)
    : key_(std::move(key)), threads_(threads > 0 ? threads : 1), period_(1 / framesPerSecond),
      framesPerCheck_(std::max(1, int(std::lround(framesPerSecond))))
{
}

void KeptCountWatch::frameDrawn()
{
    if (key_.empty())
        return;
    if (cpuAtStart_ < 0) {
        cpuAtStart_ = RasteriserThreadCache::processCpuSeconds();  // from the first frame on: start-up is not a frame
        return;
    }
    if (++frames_ < framesPerCheck_)
        return;
    const double perFrame = (RasteriserThreadCache::processCpuSeconds() - cpuAtStart_) / frames_;
    // With 2 threads at 50 frames a second the period is 20 ms: 50 ms of CPU a frame is 25 ms a
    // thread and drops the count, 30 ms is 15 and keeps it. The emptied key then ends the watch.
    if (perFrame / threads_ > period_) {
        RasteriserThreadCache::forget(key_);
        key_.clear();
        return;
    }
    // Starts a new window, so earlier fast frames cannot average away a later slow spell.
    frames_ = 0;
    cpuAtStart_ = RasteriserThreadCache::processCpuSeconds();
}
