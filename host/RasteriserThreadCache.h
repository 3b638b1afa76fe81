#pragma once

#include <optional>
#include <string>

class LoadedBundle;

// The rasteriser-thread counts measured at earlier starts, kept in
// $XDG_CACHE_HOME/saverhost/rasteriser-threads (~/.cache/saverhost/...), one line per key: a
// start whose key was measured before takes its count without a probe. A key names what a
// count depends on: the Mesa driver installed (its file, the render nodes, the variables that
// choose a driver), the size and frame rate, the module and its settings as stored.
namespace RasteriserThreadCache {

std::string keyFor(const LoadedBundle& bundle, int width, int height, double framesPerSecond);

// The count kept for `key` (0: leave the driver alone, as for a hardware renderer).
std::optional<int> kept(const std::string& key);
// Keeps `threads` for `key`, with the probe's CPU time per frame as a record of the measurement.
void keep(const std::string& key, int threads, double cpuSecondsPerFrame);
// Drops what is kept for `key`, so that the next start measures again.
void forget(const std::string& key);

// CPU seconds of every thread of this process so far: what a count is judged by, since other
// processes on the machine inflate wall time but not this.
double processCpuSeconds();

}  // namespace RasteriserThreadCache

// Watches the frames of a live run that took a kept (or just measured) count: when a second's
// frames take more CPU each, shared out between the threads, than the frame period, the count
// no longer holds the rate and is forgotten, so that the next start measures again.
class KeptCountWatch {
public:
    KeptCountWatch(std::string key, int threads, double framesPerSecond);
    // After every frame.
    void frameDrawn();

private:
    std::string key_;
    int threads_;
    double period_;
    int framesPerCheck_;
    int frames_ = 0;
    double cpuAtStart_ = -1;
};
