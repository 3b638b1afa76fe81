/*
 * Damage is gathered in one of two forms, and take() turns either into a list of pixel rectangles
 * and starts afresh. Up to a limit the rectangles stay exact in exact_, where a new one may be
 * merged into the last. After switchToTiles() the damage is held as marks in tiles_, and
 * tileRectangles() rebuilds rectangles from them. firstTileRow_ and lastTileRow_ bound the rows
 * that are scanned and cleared. reset() has to run first, since it sizes the tiles.
 */
#include "DamageTracker.h"

#include <algorithm>
#include <cstring>

namespace {
bool contains(const PixelRect& outer, const PixelRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

PixelRect united(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Two rectangles whose union is exactly their two areas: same rows and touching or overlapping
// columns, or the other way round.
bool formRectangle(const PixelRect& a, const PixelRect& b)
{
    // Touching counts: x 0 to 8 and x 8 to 12 on the same rows join into 0 to 12 without adding an
    // undamaged pixel.
    if (a.y == b.y && a.height == b.height)
        return b.x <= a.x + a.width && a.x <= b.x + b.width;
    if (a.x == b.x && a.width == b.width)
        return b.y <= a.y + a.height && a.y <= b.y + b.height;
    return false;
}
}

void DamageTracker::reset(int width, int height)
{
    width_ = width;
    height_ = height;
    count_ = 0;
    tiled_ = false;
    // Rounds up so that a partial tile at the edge is included: a width of 100 gives (100 + 7) >>
    // 3 = 13 tiles.
    tilesAcross_ = (width + (1 << kTileShift) - 1) >> kTileShift;
    tilesDown_ = (height + (1 << kTileShift) - 1) >> kTileShift;
    tiles_.assign(static_cast<std::size_t>(tilesAcross_) * tilesDown_, 0);
    // First beyond last means that no row is damaged, and lets loops over the rows run zero times.
    firstTileRow_ = tilesDown_;
    lastTileRow_ = -1;
}

bool DamageTracker::absorbedByLast(const PixelRect& rect)
{
    // Needs count_ > 0, or the index would be -1.
    PixelRect& last = exact_[count_ - 1];
    if (contains(last, rect))
        return true;
    // Merging is limited to cases where the union covers no extra pixels; two rectangles that meet
    // only at a corner stay separate.
    if (contains(rect, last) || formRectangle(last, rect)) {
        last = united(last, rect);
        return true;
    }
    return false;
}

void DamageTracker::switchToTiles()
{
    tiled_ = true;
    // The exact rectangles must be marked before count_ drops to 0, or their damage would be lost.
    for (int i = 0; i < count_; ++i)
        markTiles(exact_[i]);
    count_ = 0;
}

std::vector<PixelRect> DamageTracker::take()
{
    std::vector<PixelRect> result;
    if (tiled_) {
        // Reads the marks, so it has to come before they are cleared. With no damaged row,
        // firstTileRow_ equals tilesDown_ and would index past the end, hence the check below.
        result = tileRectangles();
        if (lastTileRow_ >= firstTileRow_)
            std::memset(&tiles_[static_cast<std::size_t>(firstTileRow_) * tilesAcross_], 0,
                        static_cast<std::size_t>(lastTileRow_ - firstTileRow_ + 1) * tilesAcross_);
        firstTileRow_ = tilesDown_;
        lastTileRow_ = -1;
        tiled_ = false;
    } else {
        // Later rectangles that lie inside earlier ones add nothing.
        for (int i = 0; i < count_; ++i) {
            // Looks only at earlier rectangles: a small one followed by a larger one that contains
            // it leaves both in the list.
            const bool covered = std::any_of(result.begin(), result.end(),
                                             [&](const PixelRect& r) { return contains(r, exact_[i]); });
            if (!covered)
                result.push_back(exact_[i]);
        }
        count_ = 0;
    }
    return result;
}

// Runs of damaged tiles row by row, a run joined with the one below it when they span the same
// columns. Should that give too many rectangles, the tile rows are grouped into at most
// kMaxRects bands, each the bounds of its damaged tiles.
std::vector<PixelRect> DamageTracker::tileRectangles()
{
    const int tile = 1 << kTileShift;
    auto pixelRect = [&](int tx0, int ty0, int tx1, int ty1) {
        const int x0 = tx0 * tile, y0 = ty0 * tile;
        // Edge tiles may reach past the canvas: at width 100, tile 12 covers 96 to 104 and is cut
        // to 96 to 100.
        const int x1 = std::min(tx1 * tile, width_), y1 = std::min(ty1 * tile, height_);
        return PixelRect{x0, y0, x1 - x0, y1 - y0};
    };

    std::vector<PixelRect> runs;
    std::vector<PixelRect> open;  // runs of the previous tile row, in tile units
    for (int ty = firstTileRow_; ty <= lastTileRow_; ++ty) {
        std::vector<PixelRect> row;
        const std::uint8_t* tiles = &tiles_[static_cast<std::size_t>(ty) * tilesAcross_];
        for (int tx = 0; tx < tilesAcross_;) {
            if (!tiles[tx]) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < tilesAcross_ && tiles[tx])
                ++tx;
            row.push_back({start, ty, tx - start, 1});
        }
        for (PixelRect& run : row) {
            auto above = std::find_if(open.begin(), open.end(), [&](const PixelRect& r) {
                return r.x == run.x && r.width == run.width && r.y + r.height == ty;
            });
            if (above != open.end()) {
                // The run takes over the start and height of the one above. Erasing that one keeps
                // it from being emitted as closed as well.
                run.y = above->y;
                run.height = above->height + 1;
                open.erase(above);
            }
        }
        // What is left in open found no match in this row, so it cannot grow any further.
        for (const PixelRect& closed : open)
            runs.push_back(closed);
        open = std::move(row);
    }
    // Runs that reach the last damaged row have no later row to close them.
    runs.insert(runs.end(), open.begin(), open.end());

    std::vector<PixelRect> result;
    if (static_cast<int>(runs.size()) <= kMaxRects) {
        for (const PixelRect& r : runs)
            result.push_back(pixelRect(r.x, r.y, r.x + r.width, r.y + r.height));
        return result;
    }
    const int rows = lastTileRow_ - firstTileRow_ + 1;
    // Rounds up to keep within the limit: 300 rows give (300 + 255) / 256 = 2 rows per band, so
    // 150 bands.
    const int bandRows = (rows + kMaxRects - 1) / kMaxRects;
    for (int band = firstTileRow_; band <= lastTileRow_; band += bandRows) {
        // Start values that any damaged tile replaces; tx1 still at -1 marks a band with no
        // damage, which is skipped.
        int tx0 = tilesAcross_, tx1 = -1, ty0 = -1, ty1 = -1;
        for (int ty = band; ty < std::min(band + bandRows, lastTileRow_ + 1); ++ty) {
            const std::uint8_t* tiles = &tiles_[static_cast<std::size_t>(ty) * tilesAcross_];
            for (int tx = 0; tx < tilesAcross_; ++tx)
                if (tiles[tx]) {
                    tx0 = std::min(tx0, tx);
                    tx1 = std::max(tx1, tx);
                    if (ty0 < 0)
                        ty0 = ty;
                    ty1 = ty;
                }
        }
        if (tx1 >= 0)
            result.push_back(pixelRect(tx0, ty0, tx1 + 1, ty1 + 1));
    }
    return result;
}
