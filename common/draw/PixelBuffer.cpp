/*
 * Owns one calloc block and the aligned pointer into it that callers draw through. The size is
 * recorded only after the checks and the allocation succeed, so a refused picture reads as 0 x 0
 * with null pixels. Moves hand the block over, which leaves a single owner to free it.
 */
#include "draw/PixelBuffer.h"

#include <saverkit/Log.h>
#include <saverkit/host/Canvas.h>

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace saverkit {

namespace {
constexpr std::size_t kAlignment = 64;
}  // namespace

PixelBuffer::PixelBuffer(int width, int height)
{
    // The product is taken in 64 bits, so two large sides cannot wrap around and slip under the
    // pixel limit.
    if (width < 0 || height < 0 || width > Canvas::kMaxSide || height > Canvas::kMaxSide
        || static_cast<long long>(width) * height > Canvas::kMaxPixels)
        return;
    if (width > 0 && height > 0) {
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        block_ = std::calloc(1, bytes + kAlignment - 1);
        if (!block_) {
            logMessage("cannot make a %d x %d picture: out of memory", width, height);
            return;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(block_);
        // Rounds up to a multiple of 64 within the 63 spare bytes: 0x1010 becomes 0x1040.
        pixels_ = reinterpret_cast<std::uint32_t*>((address + kAlignment - 1) & ~(kAlignment - 1));
    }
    width_ = width;
    height_ = height;
}

void PixelBuffer::populate()
{
#ifdef MADV_POPULATE_WRITE
    // The whole pages inside the block; a kernel without this advice says so, and the writes
    // then fault the pages in one by one as before.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start rounds up and the end rounds down: with 4096-byte pages, pixels from 0x1040 to
    // 0x6040 give 0x2000 to 0x6000. An empty buffer gives an empty range and no call.
    const auto begin = (reinterpret_cast<std::uintptr_t>(pixels_) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(pixels_) + std::size_t(stride()) * height_) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

PixelBuffer::~PixelBuffer()
{
    std::free(block_);
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), pixels_(std::exchange(other.pixels_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0))
{
}

// Swapping leaves the old block with `other`, whose destructor frees it.
PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    std::swap(block_, other.block_);
    std::swap(pixels_, other.pixels_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    return *this;
}

}  // namespace saverkit
