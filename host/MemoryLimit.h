#pragma once

#include <cstddef>

// A limit on the address space (ulimit -v, or on the data segment), and what the process does
// under one. Mesa's software OpenGL driver does not survive running out of it while it sets up
// a context or draws its first frames: it crashes or hangs where a failed allocation would do.
// So under a limit the driver gets its leanest set-up and a context only with room for it.
namespace MemoryLimit {

bool isSet();

// Under a limit: no shader-cache thread in the driver (unless the user chose its cache), and
// one malloc arena for every thread, where each thread's own reserves 64 MiB of address space.
// Needs no other thread running and no OpenGL context made yet. Nothing without a limit.
void useLeanSetUp();

// Whether an OpenGL context drawing `width` x `height` pixels with the software driver has the
// address space it takes, as measured here (with useLeanSetUp() and no rasteriser thread): found
// by reserving as much and letting it go at once. Always true without a limit.
bool hasRoomForOpenGL(int width, int height);

}  // namespace MemoryLimit
