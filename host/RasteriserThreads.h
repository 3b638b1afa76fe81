#pragma once

#include <string>

class LoadedBundle;

// How many threads Mesa's software rasteriser (llvmpipe) draws with. By default it starts one
// per core and wakes every one of them for every frame: a screen saver's frame takes a
// fraction of the CPU with one or two. And under a limit on the address space the many
// threads' stacks and heaps make the driver crash or hang while it makes its first context or
// soon after, where with one it draws, or fails cleanly.
//
// The driver reads LP_NUM_THREADS once, when it loads, so the count is set before the first
// context exists. Left alone: an LP_NUM_THREADS the user set (to anything but nothing). A
// hardware driver does not read it.
namespace RasteriserThreads {

// The count set (0: none) and the key it is kept under (empty: none kept).
struct Choice {
    int threads = 0;
    std::string key;
};

// For a live run: the fewest threads (one, then two, four... up to one per core) whose frame
// of the view, by the CPU time it takes shared out between them, fits in 70 % of the frame
// period, measured at the size the view will draw in a throwaway child process per count.
// The answer is kept (see RasteriserThreadCache) and taken again by a start with the same
// key. Left alone for a view that draws no OpenGL and for a hardware renderer; under an
// address-space limit, what boundForMemory gives. Needs no other thread running and no OpenGL context made yet.
Choice chooseForFrameRate(const LoadedBundle& bundle, int width, int height, double framesPerSecond);

// For a render, which should end soon: the driver's own count, but under an address-space
// limit none: the thread that draws rasterises too, and no thread's stack and heap take space.
// Needs no OpenGL context made yet. Returns the count set, or 0 (also when it set none).
int boundForMemory(int width, int height, double framesPerSecond);

}  // namespace RasteriserThreads
