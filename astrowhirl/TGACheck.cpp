#include "TGACheck.h"

#include <cstring>

TGACheck checkTGA(const std::uint8_t* bytes, std::size_t length)
{
    // ID length 0, no colour map, image type 3, an empty colour-map specification, origin 0.
    static const std::uint8_t fixedStart[12] = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    TGACheck check;
    if (length < tgaHeaderSize || std::memcmp(bytes, fixedStart, sizeof fixedStart) != 0)
        return check;

    const std::uint8_t* header = bytes + sizeof fixedStart;
    check.hasDimensions = true;
    check.width = header[0] + 256u * header[1];
    check.height = header[2] + 256u * header[3];
    check.bitsPerPixel = header[4];
    // header[5], the image descriptor, carries origin and attribute bits that have no effect.

    if (check.width == 0 || check.height == 0 || check.bitsPerPixel != 8) {
        check.verdict = TGAVerdict::NotEightBitGreyscale;
        return check;
    }
    if (check.width != tgaTextureSide || check.height != tgaTextureSide) {
        check.verdict = TGAVerdict::NotTextureSize;
        return check;
    }
    check.pixelBytes = std::size_t(check.width) * check.height * (check.bitsPerPixel / 8);
    check.verdict = length - tgaHeaderSize < check.pixelBytes ? TGAVerdict::ShortPixels : TGAVerdict::Valid;
    return check;
}
