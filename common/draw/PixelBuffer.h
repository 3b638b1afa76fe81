#pragma once

#include <cstddef>
#include <cstdint>

namespace saverkit {

// A picture's pixels: rows of 32-bit words top to bottom, width * 4 bytes a row, zeroed and
// 64-byte aligned. The memory comes from calloc, so a large picture's pages are the system's
// zero pages until first written.
class PixelBuffer {
public:
    PixelBuffer() = default;  // 0 x 0
    // 0 x 0 when the size is beyond the canvas's limits or cannot be allocated (that is logged).
    // A size with no pixels (a side of 0) holds no memory.
    PixelBuffer(int width, int height);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }  // bytes per row
    std::uint32_t* pixels() const { return pixels_; }
    std::uint32_t* row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
    // Before every pixel is written: the pages are asked of the system in one call, which costs
    // less than a fault for each page the writes reach (a third less for a window's picture).
    void populate();

private:
    void* block_ = nullptr;  // what calloc gave, `pixels_` aligned within it
    std::uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace saverkit
