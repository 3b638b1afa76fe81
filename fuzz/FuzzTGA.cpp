// The star texture's checks over any bytes: they read nothing past the given length, and a file
// they call valid is exactly what the loader then uploads.
#include "TGACheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TGACheck check = checkTGA(data, size);
    if (check.verdict == TGAVerdict::Valid) {
        if (size < tgaBytesNeeded || check.width != tgaTextureSide || check.height != tgaTextureSide
            || check.bitsPerPixel != 8 || check.pixelBytes != tgaPixelBytes)
            std::abort();
    }
    if (check.verdict == TGAVerdict::NotTextureSize && !check.hasDimensions)
        std::abort();
    return 0;
}
