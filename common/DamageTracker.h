#pragma once

#include "Canvas.h"

#include <array>
#include <cstdint>
#include <vector>

// The pixels a canvas changed since the host last presented it, kept cheaply enough to note on
// every fill. A frame with few changes is kept as exact rectangles; past that, as a bitmap of
// 8 x 8 tiles, so the cost per change stays constant and the list handed out stays bounded.
class DamageTracker {
public:
    void reset(int width, int height);  // new canvas size; nothing damaged
    // `rect` is clipped to the canvas and not empty.
    void add(const PixelRect& rect)
    {
        if (!tiled_) {
            // Later fills of a cell mostly lie inside its first one.
            if (count_ > 0) {
                const PixelRect& last = exact_[count_ - 1];
                if (rect.x >= last.x && rect.y >= last.y && rect.x + rect.width <= last.x + last.width
                    && rect.y + rect.height <= last.y + last.height)
                    return;
                if (extendLast(rect))
                    return;
            }
            if (count_ < kExact) {
                exact_[count_++] = rect;
                return;
            }
            switchToTiles();
        }
        const int tx0 = rect.x >> kTileShift, tx1 = (rect.x + rect.width - 1) >> kTileShift;
        const int ty0 = rect.y >> kTileShift, ty1 = (rect.y + rect.height - 1) >> kTileShift;
        if (tx1 - tx0 <= 1 && ty1 - ty0 <= 1 && firstTileRow_ <= ty0 && ty1 <= lastTileRow_) {
            // A rectangle of at most 2 x 2 tiles within the rows already damaged.
            std::uint64_t* row = tileRow(ty0);
            row[tx0 >> 6] |= 1ULL << (tx0 & 63);
            row[tx1 >> 6] |= 1ULL << (tx1 & 63);
            if (ty1 != ty0) {
                row += wordsPerRow_;
                row[tx0 >> 6] |= 1ULL << (tx0 & 63);
                row[tx1 >> 6] |= 1ULL << (tx1 & 63);
            }
            return;
        }
        markTiles(rect);
    }
    std::vector<PixelRect> take();

    static constexpr int kExact = 64;      // rectangles kept exactly
    static constexpr int kMaxRects = 256;  // most rectangles handed out
    static constexpr int kTileShift = 3;   // tiles of 8 x 8 pixels

private:
    bool extendLast(const PixelRect& rect);
    void switchToTiles();
    void markTiles(const PixelRect& rect);
    void collectRuns();
    std::vector<PixelRect> bands() const;
    PixelRect pixelsOfTiles(int tx0, int ty0, int tx1, int ty1) const;
    std::uint64_t* tileRow(int ty) { return &tiles_[static_cast<std::size_t>(ty) * wordsPerRow_]; }
    const std::uint64_t* tileRow(int ty) const { return &tiles_[static_cast<std::size_t>(ty) * wordsPerRow_]; }

    int width_ = 0, height_ = 0;
    std::array<PixelRect, kExact> exact_{};
    int count_ = 0;
    bool tiled_ = false;
    int tilesAcross_ = 0, tilesDown_ = 0, wordsPerRow_ = 0;
    std::vector<std::uint64_t> tiles_;  // one bit per tile, rows of whole words
    int firstTileRow_ = 0, lastTileRow_ = -1;
    // Scratch space of take(), kept to avoid allocating every frame.
    std::vector<PixelRect> runs_;  // in tile units
    std::vector<int> previousRow_, currentRow_;
};
