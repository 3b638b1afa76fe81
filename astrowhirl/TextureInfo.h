#pragma once

#include <cstdint>

// The star texture: the pixels of the last image read, its size as the file header gave it,
// and the GL texture name (0 until a load succeeds).
struct TextureInfo {
    std::uint8_t* imageData = nullptr;
    std::uint32_t bpp = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t texID = 0;
};
