#pragma once

#include <saverkit/Geometry.h>

#include <cstddef>
#include <cstdint>

namespace saverkit {

// Pixel rectangle in buffer coordinates (origin top-left, y down), as the host presents it.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
    long long area() const { return static_cast<long long>(width) * height; }
    // The smallest rectangle holding both.
    PixelRect united(const PixelRect& other) const
    {
        const int x0 = x < other.x ? x : other.x, y0 = y < other.y ? y : other.y;
        const int x1 = x + width > other.x + other.width ? x + width : other.x + other.width;
        const int y1 = y + height > other.y + other.height ? y + height : other.y + other.height;
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Where a canvas notes the pixels it changed: first a list of exact rectangles; once that is
// full, a bitmap of 8 x 8 tiles (`tiles` is null until then).
struct DamageLog {
    static constexpr int kTileShift = 3;

    PixelRect* rects = nullptr;
    int count = 0, capacity = 0;
    std::uint64_t* tiles = nullptr;  // one bit per tile, rows of `wordsPerRow` words
    int wordsPerRow = 0;

    // A rectangle spanning at most 2 x 2 tiles, into the bitmap.
    void markSmall(const PixelRect& r)
    {
        const int tx0 = r.x >> kTileShift, tx1 = (r.x + r.width - 1) >> kTileShift;
        const int ty0 = r.y >> kTileShift, ty1 = (r.y + r.height - 1) >> kTileShift;
        std::uint64_t* row0 = tiles + static_cast<std::ptrdiff_t>(ty0) * wordsPerRow;
        std::uint64_t* row1 = tiles + static_cast<std::ptrdiff_t>(ty1) * wordsPerRow;
        row0[tx0 >> 6] |= 1ULL << (tx0 & 63);
        row0[tx1 >> 6] |= 1ULL << (tx1 & 63);
        row1[tx0 >> 6] |= 1ULL << (tx0 & 63);
        row1[tx1 >> 6] |= 1ULL << (tx1 & 63);
    }
};

// The buffer pixels of `rect` (view coordinates) when it is whole pixels inside a `width` x
// `height` canvas and its colour is `opaque`: the case written straight into the buffer, exactly
// as Cairo would store it. False for any other case (NaN fails every comparison).
inline bool wholeOpaquePixels(bool opaque, const Rect& rect, int width, int height, PixelRect& area)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    if (!(opaque && x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height))
        return false;
    const int left = static_cast<int>(x), bottom = static_cast<int>(y);
    const int columns = static_cast<int>(w), rows = static_cast<int>(h);
    if (left != x || bottom != y || columns != w || rows != h)
        return false;
    area = {left, height - bottom - rows, columns, rows};
    return true;
}

// What the inline whole-pixel fill works from, kept together so that one load of the current
// context reaches all of it. The canvas keeps the buffer fields, the graphics context the colour.
struct PixelTarget {
    std::uint32_t* pixels = nullptr;  // buffer row 0 (the top row)
    std::ptrdiff_t pitch = 0;         // pixels per row
    int width = 0, height = 0;
    std::uint32_t pixel = 0;  // the current colour as the buffer stores it
    bool opaque = false;      // the current colour is opaque
    bool direct = false;      // Cairo has nothing pending: the buffer may be written directly
    bool ready = false;       // opaque && direct
    DamageLog damage;

    static constexpr int kSmallest = 8;  // sides of the rectangles filled inline

    // Fills a small rectangle of whole pixels inside the canvas with the current opaque colour,
    // as Cairo would store it; false (nothing done) for any other case.
    bool fillWholePixels(const Rect& rect) { return fillWholePixelsWith(rect, pixel, ready); }
    // The same with `value`, the stored pixel of a colour that is opaque when `opaqueValue`.
    bool fillWholePixels(const Rect& rect, std::uint32_t value, bool opaqueValue)
    {
        return fillWholePixelsWith(rect, value, opaqueValue && direct);
    }

private:
    bool fillWholePixelsWith(const Rect& rect, std::uint32_t value, bool writable)
    {
        PixelRect area;
        if (!(wholeOpaquePixels(writable, rect, width, height, area) && area.width <= kSmallest
              && area.height <= kSmallest))
            return false;
        if (damage.count < damage.capacity)
            damage.rects[damage.count++] = area;
        else if (damage.tiles)
            damage.markSmall(area);
        else
            return false;  // the list just filled up: the canvas switches to tiles
        // Read before the stores, which could alias the fields.
        const std::ptrdiff_t step = pitch;
        std::uint32_t* line = pixels + static_cast<std::ptrdiff_t>(area.y) * step + area.x;
        for (int r = 0; r < area.height; ++r, line += step)
            for (int c = 0; c < area.width; ++c)
                line[c] = value;
        return true;
    }
};

}  // namespace saverkit
