/*
 * Maps a picture to palette indices, exactly if its colours fit and by a fixed colour cube if not.
 * map tries mapExactly with the colours kept from earlier pictures, then with an empty table, and
 * falls back to cubePalette last. index_ and palette_ carry the colours from one call to the next,
 * so pictures must come in order.
 */
#include "PalettePicture.h"

#include <unordered_map>

namespace {

constexpr std::uint32_t opaque = 0xff000000;
constexpr int redLevels = 6, greenLevels = 7, blueLevels = 6;

int nearestLevel(std::uint32_t channel, int levels)
{
    // Adding 127 rounds to the nearest level. With 6 levels, 128 gives (640 + 127) / 255 = 3,
    // which levelValue turns into 153; 127 gives 2, or 102.
    return int((channel * (levels - 1) + 127) / 255);
}

std::uint32_t levelValue(int level, int levels)
{
    return std::uint32_t(level * 255 / (levels - 1));
}

void cubePalette(const QImage& picture, std::uint8_t* indices, int stride, std::uint32_t palette[256])
{
    // The cube fills 6 x 7 x 6 = 252 entries, 0 to 251; the last four stay black.
    for (int i = 0; i < 256; ++i)
        palette[i] = opaque;
    for (int r = 0; r < redLevels; ++r)
        for (int g = 0; g < greenLevels; ++g)
            for (int b = 0; b < blueLevels; ++b)
                palette[(r * greenLevels + g) * blueLevels + b] = opaque | levelValue(r, redLevels) << 16
                    | levelValue(g, greenLevels) << 8 | levelValue(b, blueLevels);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::uint8_t* out = indices + std::size_t(y) * stride;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t pixel = row[x];
            const int r = nearestLevel(pixel >> 16 & 0xff, redLevels);
            const int g = nearestLevel(pixel >> 8 & 0xff, greenLevels);
            const int b = nearestLevel(pixel & 0xff, blueLevels);
            out[x] = std::uint8_t((r * greenLevels + g) * blueLevels + b);
        }
    }
}

}  // namespace

bool PalettePicture::mapExactly(const QImage& picture, std::uint8_t* indices, int stride)
{
    std::uint32_t lastColour = 0;
    std::uint8_t lastIndex = 0;
    bool any = false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        std::uint8_t* out = indices + std::size_t(y) * stride;
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint32_t colour = row[x] | opaque;
            if (!any || colour != lastColour) {
                auto found = index_.find(colour);
                if (found == index_.end()) {
                    // Checked before inserting, so the new index is at most 255 and fits a byte.
                    // The rows written so far are overwritten by the next attempt.
                    if (index_.size() == 256)
                        return false;
                    found = index_.emplace(colour, std::uint8_t(index_.size())).first;
                    palette_[found->second] = colour;
                }
                lastColour = colour;
                lastIndex = found->second;
                any = true;
            }
            out[x] = lastIndex;
        }
    }
    return true;
}

void PalettePicture::map(const QImage& picture, std::uint8_t* indices, int stride, std::uint32_t palette[256])
{
    // When the colours seen so far overflow, the palette starts again from this picture's own.
    bool exact = mapExactly(picture, indices, stride);
    if (!exact) {
        index_.clear();
        exact = mapExactly(picture, indices, stride);
    }
    if (!exact) {
        // Drops the partial table, so the next picture starts afresh.
        index_.clear();
        cubePalette(picture, indices, stride, palette);
        return;
    }
    // palette_ may still hold colours from before a restart; entries past the current count are
    // given out as black.
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = i < index_.size() ? palette_[i] : opaque;
}
