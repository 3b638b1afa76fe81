/*
 * Builds the table of good and bad TGA files that the checker's tests and the loader's tests both
 * run through. A row starts either from a valid file that one small edit changes, or from a
 * generated header followed by as many pixel bytes as that header calls for. A row about a header
 * field is therefore refused for that field and not for missing pixels, while the rows about
 * length cut a file that is otherwise valid. Each call builds the whole table anew.
 */
#include "TGACases.h"

#include "AstrowhirlFixture.h"

#include <functional>

using namespace saverkit;

namespace astrotest {

namespace {

// These four texts are compared for equality with the loader's second log line, so the leading
// space, the capitals and the spelling all count.
const std::string notTGA = " not a valid uncompressed TGA file";
const std::string notGrey = " not a valid uncompressed 24 or 32 bpp TGA file";
const std::string notSize = " Not a valid Texture image (must be 128x128)";
const std::string shortPixels = " size does not mach";

// The edit gets the whole vector by reference, so it can shorten the file as well as overwrite a
// header byte.
std::vector<std::uint8_t> changed(std::function<void(std::vector<std::uint8_t>&)> change)
{
    std::vector<std::uint8_t> bytes = validTGA(200);
    change(bytes);
    return bytes;
}

// A type 3 file of the given size and depth with all its pixels.
std::vector<std::uint8_t> greyscale(int width, int height, int bitsPerPixel)
{
    // Sizes go in low byte first: a width of 256 becomes 0 and 1. The casts keep the low eight
    // bits, and the braces need them because a variable int may not narrow there.
    std::vector<std::uint8_t> bytes = {0,
                                       0,
                                       3,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       std::uint8_t(width),
                                       std::uint8_t(width >> 8),
                                       std::uint8_t(height),
                                       std::uint8_t(height >> 8),
                                       std::uint8_t(bitsPerPixel),
                                       0};
    // Keeps the 18 header bytes and fills the rest with 128. At 16 bits a pixel, 128 x 128 gives
    // 18 + 32768 bytes. A width or height of 0 leaves the header alone.
    bytes.resize(18 + std::size_t(width) * height * (bitsPerPixel / 8), 128);
    return bytes;
}

std::vector<std::uint8_t> colour(int bitsPerPixel)
{
    std::vector<std::uint8_t> bytes = greyscale(128, 128, bitsPerPixel);
    // Only the image type changes; the pixel bytes already fit the depth.
    bytes[2] = 2;
    return bytes;
}

}  // namespace

std::vector<TGACase> tgaCases()
{
    std::vector<std::uint8_t> footer = validTGA(200);
    const char tail[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
    // sizeof counts the literal's closing zero, which is part of the footer: 8 + 17 + 1 = 26
    // bytes.
    footer.insert(footer.end(), tail, tail + sizeof tail);

    // The rejections run from the fixed leading bytes through depth and zero sizes to the 128 x
    // 128 rule and the pixel length. A cut to 17 bytes lacks a full header, while 18 bytes are a
    // whole one, so that cut gives ShortPixels instead.
    return {
        {"exactly header and pixels", validTGA(200), TGAVerdict::Valid, ""},
        {"footer after the pixels", footer, TGAVerdict::Valid, ""},
        {"any image descriptor", changed([](auto& b) { b[17] = 0xFF; }), TGAVerdict::Valid, ""},
        {"empty", {}, TGAVerdict::NotUncompressedTGA, notTGA},
        {"eleven bytes", changed([](auto& b) { b.resize(11); }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"twelve bytes", changed([](auto& b) { b.resize(12); }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"seventeen bytes", changed([](auto& b) { b.resize(17); }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"image ID", changed([](auto& b) { b[0] = 4; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"colour map", changed([](auto& b) { b[1] = 1; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"colour-map specification", changed([](auto& b) { b[5] = 16; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"run-length encoded", changed([](auto& b) { b[2] = 11; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"x origin", changed([](auto& b) { b[8] = 1; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"y origin", changed([](auto& b) { b[11] = 1; }), TGAVerdict::NotUncompressedTGA, notTGA},
        {"24-bit colour", colour(24), TGAVerdict::NotUncompressedTGA, notTGA},
        {"32-bit colour", colour(32), TGAVerdict::NotUncompressedTGA, notTGA},
        {"16 bits a pixel", greyscale(128, 128, 16), TGAVerdict::NotEightBitGreyscale, notGrey},
        {"24 bits a pixel, type 3", greyscale(128, 128, 24), TGAVerdict::NotEightBitGreyscale, notGrey},
        {"width 0", greyscale(0, 128, 8), TGAVerdict::NotEightBitGreyscale, notGrey},
        {"height 0", greyscale(128, 0, 8), TGAVerdict::NotEightBitGreyscale, notGrey},
        {"64 x 64", greyscale(64, 64, 8), TGAVerdict::NotTextureSize, notSize},
        {"128 x 64", greyscale(128, 64, 8), TGAVerdict::NotTextureSize, notSize},
        {"256 x 128", greyscale(256, 128, 8), TGAVerdict::NotTextureSize, notSize},
        {"header only", changed([](auto& b) { b.resize(18); }), TGAVerdict::ShortPixels, shortPixels},
        {"one pixel short", changed([](auto& b) { b.pop_back(); }), TGAVerdict::ShortPixels, shortPixels},
    };
}

}  // namespace astrotest
