#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FrameDriver;

// A view's current picture as 32-bit words 0xAARRGGBB, rows top to bottom: its OpenGL subview's
// drawable when it has one, read into pixels of its own, else the canvas's rows, shared with the
// canvas (valid until the next frame). Null when the drawable cannot be read.
struct ViewPicture {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;                                     // bytes from one row to the next
    std::shared_ptr<std::vector<std::uint32_t>> owned;  // the drawable's pixels, when read

    bool isNull() const { return !pixels || width <= 0 || height <= 0; }
};

ViewPicture viewPicture(const FrameDriver& driver);
