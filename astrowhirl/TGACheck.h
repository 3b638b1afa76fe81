#pragma once

#include <cstddef>
#include <cstdint>

// The star texture's file format: an uncompressed 8-bit greyscale TGA of 128 x 128 pixels with
// no image ID, no colour map and a zero origin. Whatever follows the pixels is ignored.
constexpr std::size_t tgaHeaderSize = 18;
constexpr std::uint32_t tgaTextureSide = 128;
constexpr std::size_t tgaPixelBytes = tgaTextureSide * tgaTextureSide;
// The most of a file the check ever looks at.
constexpr std::size_t tgaBytesNeeded = tgaHeaderSize + tgaPixelBytes;

enum class TGAVerdict {
    Valid,
    NotUncompressedTGA,    // short header, wrong fixed bytes
    NotEightBitGreyscale,  // zero width or height, or not 8 bits a pixel
    NotTextureSize,        // not 128 x 128
    ShortPixels,           // fewer pixel bytes than the header promises
};

struct TGACheck {
    TGAVerdict verdict = TGAVerdict::NotUncompressedTGA;
    bool hasDimensions = false;  // width, height and bitsPerPixel were read
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::size_t pixelBytes = 0;  // width * height * bytes a pixel, once the header passed
};

// Checks the first `length` bytes of a file. Reads nothing beyond them; the pixels of a valid
// file start at tgaHeaderSize.
TGACheck checkTGA(const std::uint8_t* bytes, std::size_t length);
