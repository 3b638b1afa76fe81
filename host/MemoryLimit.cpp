#include "MemoryLimit.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace MemoryLimit {

namespace {
// What Mesa's llvmpipe (Debian 12's, Mesa 22.3 with LLVM 15) took beyond what the process had
// when it made its context, for 30 frames of the star whirl in the lean set-up: 201 MiB and 12
// bytes a pixel (64 x 48 up to 3840 x 2160), with a margin on top. A limit just above what a
// render needs is refused, where a crash was likely.
constexpr std::size_t baseBytes = std::size_t(212) << 20;
constexpr std::size_t bytesPerPixel = 16;
}  // namespace

bool isSet()
{
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            return true;
    }
    return false;
}

void useLeanSetUp()
{
    if (!isSet())
        return;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    mallopt(M_ARENA_MAX, 1);
}

bool hasRoomForOpenGL(int width, int height)
{
    if (!isSet())
        return true;
    const std::size_t bytes
        = baseBytes + bytesPerPixel * std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    // Writable, as the driver's heap is, so that a limit on the data segment counts it too; never
    // touched, so it costs no memory.
    void* reserve = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserve == MAP_FAILED)
        return false;
    munmap(reserve, bytes);
    return true;
}

}  // namespace MemoryLimit
