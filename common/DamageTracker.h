#pragma once

#include "Canvas.h"

#include <array>
#include <cstdint>
#include <vector>

// The pixels a canvas changed since the host last presented it, kept cheaply enough to note on
// every fill. A frame with few changes is kept as exact rectangles; past that, as a map of
// 16 x 16 tiles, so the cost per change stays constant and the list handed out stays short.
class DamageTracker {
public:
    void reset(int width, int height);  // new canvas size; nothing damaged
    // `rect` is clipped to the canvas and not empty.
    void add(const PixelRect& rect)
    {
        if (!tiled_) {
            if (count_ > 0 && absorbedByLast(rect))
                return;
            if (count_ < kExact) {
                exact_[count_++] = rect;
                return;
            }
            switchToTiles();
        }
        markTiles(rect);
    }
    std::vector<PixelRect> take();

    static constexpr int kExact = 16;     // rectangles kept exactly
    static constexpr int kMaxRects = 32;  // most rectangles handed out
    static constexpr int kTileShift = 4;  // tiles of 16 x 16 pixels

private:
    bool absorbedByLast(const PixelRect& rect);
    void switchToTiles();
    void markTiles(const PixelRect& rect)
    {
        const int tx0 = rect.x >> kTileShift, tx1 = (rect.x + rect.width - 1) >> kTileShift;
        const int ty0 = rect.y >> kTileShift, ty1 = (rect.y + rect.height - 1) >> kTileShift;
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx)
                tiles_[ty * tilesAcross_ + tx] = 1;
        if (ty0 < firstTileRow_)
            firstTileRow_ = ty0;
        if (ty1 > lastTileRow_)
            lastTileRow_ = ty1;
    }
    std::vector<PixelRect> tileRectangles();

    int width_ = 0, height_ = 0;
    std::array<PixelRect, kExact> exact_{};
    int count_ = 0;
    bool tiled_ = false;
    int tilesAcross_ = 0, tilesDown_ = 0;
    std::vector<std::uint8_t> tiles_;
    int firstTileRow_ = 0, lastTileRow_ = -1;
};
