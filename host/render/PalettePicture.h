#pragma once

#include <QImage>

#include <cstdint>
#include <unordered_map>

// Turns the pictures of an animation (QImage::Format_RGB32) into indices into a palette of 256
// opaque colours (0xffRRGGBB). A picture's own colours are kept exactly while the colours seen
// so far fit in the palette, each at the index it got first, so that unchanged pixels keep
// their index from frame to frame; a picture with more than 256 colours maps each pixel to the
// nearest colour of a fixed 6 x 7 x 6 cube.
class PalettePicture {
public:
    // `indices` has `stride` bytes per row.
    void map(const QImage& picture, std::uint8_t* indices, int stride, std::uint32_t palette[256]);

private:
    bool mapExactly(const QImage& picture, std::uint8_t* indices, int stride);

    std::unordered_map<std::uint32_t, std::uint8_t> index_;
    std::uint32_t palette_[256] = {};
};
