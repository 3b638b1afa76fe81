#pragma once

#include <saverkit/PixelTarget.h>

#include <array>
#include <cstdint>
#include <vector>

namespace saverkit {

// The pixels a canvas changed since the host last presented it, noted cheaply enough for every
// fill: the inline fill appends to the exact list of a DamageLog, or sets bits once the list is
// full. The rectangles are sorted out only when the host takes them.
class DamageTracker {
public:
    // The log the canvas's direct fills write to; this tracker provides its storage.
    void attach(DamageLog& log);
    void reset(int width, int height);  // new canvas size; nothing damaged
    // `rect` is clipped to the canvas and not empty.
    void add(const PixelRect& rect);
    // Fills `result` (emptied first; its storage is reused, so a frame allocates nothing).
    void take(std::vector<PixelRect>& result);

    static constexpr int kExact = 256;        // rectangles kept exactly
    static constexpr int kDeduplicated = 64;  // up to this many, each is checked against all before it
    static constexpr int kMaxRects = 256;     // most rectangles handed out
    static constexpr int kTileShift = DamageLog::kTileShift;

private:
    void switchToTiles();
    void markTiles(const PixelRect& rect);
    void exactList(std::vector<PixelRect>& result) const;
    void findTileRows();
    void collectRuns();
    void bands(std::vector<PixelRect>& result) const;
    PixelRect pixelsOfTiles(int tx0, int ty0, int tx1, int ty1) const;
    std::uint64_t* tileRow(int ty) { return &tiles_[static_cast<std::size_t>(ty) * wordsPerRow_]; }
    const std::uint64_t* tileRow(int ty) const { return &tiles_[static_cast<std::size_t>(ty) * wordsPerRow_]; }

    DamageLog* log_ = nullptr;
    int width_ = 0, height_ = 0;
    std::array<PixelRect, kExact> exact_{};
    int tilesAcross_ = 0, tilesDown_ = 0, wordsPerRow_ = 0;
    std::vector<std::uint64_t> tiles_;
    int firstTileRow_ = 0, lastTileRow_ = -1;
    // Scratch space of take(), kept to avoid allocating every frame.
    std::vector<PixelRect> runs_;  // in tile units
    std::vector<int> previousRow_, currentRow_;
};

}  // namespace saverkit
