#include "draw/DamageTracker.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace saverkit {

namespace {
bool contains(const PixelRect& outer, const PixelRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

// Two rectangles whose union is exactly their two areas: same rows and touching or overlapping
// columns, or the other way round.
bool formRectangle(const PixelRect& a, const PixelRect& b)
{
    if (a.y == b.y && a.height == b.height)
        return b.x <= a.x + a.width && a.x <= b.x + b.width;
    if (a.x == b.x && a.width == b.width)
        return b.y <= a.y + a.height && a.y <= b.y + b.height;
    return false;
}

// Bits [from, to) of a row of words.
void setBits(std::uint64_t* row, int from, int to)
{
    for (int word = from >> 6; word <= (to - 1) >> 6; ++word) {
        const int lo = std::max(from - word * 64, 0), hi = std::min(to - word * 64, 64);
        const std::uint64_t upper = hi == 64 ? ~0ULL : (1ULL << hi) - 1;
        row[word] |= upper & ~((1ULL << lo) - 1);
    }
}

// First bit at or after `from` that is set (or, with `set` false, clear); `limit` if none.
int nextBit(const std::uint64_t* row, int from, int limit, bool set)
{
    while (from < limit) {
        const int word = from >> 6;
        std::uint64_t bits = set ? row[word] : ~row[word];
        bits &= ~0ULL << (from & 63);
        if (bits)
            return std::min(word * 64 + std::countr_zero(bits), limit);
        from = (word + 1) * 64;
    }
    return limit;
}
}  // namespace

void DamageTracker::attach(DamageLog& log)
{
    log_ = &log;
    log.rects = exact_.data();
    log.capacity = kExact;
    reset(width_, height_);
}

void DamageTracker::reset(int width, int height)
{
    width_ = width;
    height_ = height;
    tilesAcross_ = (width + (1 << kTileShift) - 1) >> kTileShift;
    tilesDown_ = (height + (1 << kTileShift) - 1) >> kTileShift;
    wordsPerRow_ = (tilesAcross_ + 63) / 64;
    tiles_.assign(static_cast<std::size_t>(wordsPerRow_) * tilesDown_, 0);
    log_->count = 0;
    log_->tiles = nullptr;
    log_->wordsPerRow = wordsPerRow_;
}

void DamageTracker::add(const PixelRect& rect)
{
    DamageLog& log = *log_;
    if (log.count < log.capacity) {
        log.rects[log.count++] = rect;
        return;
    }
    if (!log.tiles)
        switchToTiles();
    markTiles(rect);
}

// The list is full: its rectangles go into the bitmap, and the list stays full so that every
// later rectangle goes there too.
void DamageTracker::switchToTiles()
{
    for (int i = 0; i < log_->count; ++i)
        markTiles(exact_[i]);
    log_->tiles = tiles_.data();
}

void DamageTracker::markTiles(const PixelRect& rect)
{
    const int tx0 = rect.x >> kTileShift, tx1 = ((rect.x + rect.width - 1) >> kTileShift) + 1;
    const int ty0 = rect.y >> kTileShift, ty1 = (rect.y + rect.height - 1) >> kTileShift;
    if (tx0 >> 6 == (tx1 - 1) >> 6 && tx1 - tx0 < 64) {
        // The usual small rectangle: the same bits of one word in each tile row.
        const std::uint64_t bits = ((1ULL << (tx1 - tx0)) - 1) << (tx0 & 63);
        std::uint64_t* word = tileRow(ty0) + (tx0 >> 6);
        for (int ty = ty0; ty <= ty1; ++ty, word += wordsPerRow_)
            *word |= bits;
    } else {
        for (int ty = ty0; ty <= ty1; ++ty)
            setBits(tileRow(ty), tx0, tx1);
    }
}

void DamageTracker::take(std::vector<PixelRect>& result)
{
    result.clear();
    if (!log_->tiles) {
        exactList(result);
        log_->count = 0;
        return;
    }
    findTileRows();
    collectRuns();
    if (static_cast<int>(runs_.size()) <= kMaxRects) {
        for (const PixelRect& r : runs_)
            result.push_back(pixelsOfTiles(r.x, r.y, r.x + r.width, r.y + r.height));
    } else {
        bands(result);
    }
    if (lastTileRow_ >= firstTileRow_)
        std::memset(tileRow(firstTileRow_), 0,
                    sizeof(std::uint64_t) * static_cast<std::size_t>(lastTileRow_ - firstTileRow_ + 1) * wordsPerRow_);
    log_->count = 0;
    log_->tiles = nullptr;
}

// The list without rectangles that lie inside earlier ones, and with a rectangle joined to the
// one before it when together they form a rectangle. A long list is only checked against the
// rectangle before, which catches the later fills of one cell.
void DamageTracker::exactList(std::vector<PixelRect>& result) const
{
    const int count = log_->count;
    for (int i = 0; i < count; ++i) {
        const PixelRect& rect = exact_[i];
        if (!result.empty()) {
            PixelRect& last = result.back();
            if (contains(last, rect))
                continue;
            if (contains(rect, last) || formRectangle(last, rect)) {
                last = last.united(rect);
                continue;
            }
            if (count <= kDeduplicated
                && std::any_of(result.begin(), result.end(), [&](const PixelRect& r) { return contains(r, rect); }))
                continue;
        }
        result.push_back(rect);
    }
}

void DamageTracker::findTileRows()
{
    const std::size_t words = static_cast<std::size_t>(wordsPerRow_);
    auto empty = [&](int ty) {
        const std::uint64_t* row = tileRow(ty);
        return std::all_of(row, row + words, [](std::uint64_t w) { return w == 0; });
    };
    firstTileRow_ = 0;
    while (firstTileRow_ < tilesDown_ && empty(firstTileRow_))
        ++firstTileRow_;
    lastTileRow_ = tilesDown_ - 1;
    while (lastTileRow_ >= firstTileRow_ && empty(lastTileRow_))
        --lastTileRow_;
}

PixelRect DamageTracker::pixelsOfTiles(int tx0, int ty0, int tx1, int ty1) const
{
    const int x0 = tx0 << kTileShift, y0 = ty0 << kTileShift;
    const int x1 = std::min(tx1 << kTileShift, width_), y1 = std::min(ty1 << kTileShift, height_);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Runs of damaged tiles row by row, a run joined with the one above it when both span the same
// columns. Stops counting once there are more than kMaxRects.
void DamageTracker::collectRuns()
{
    runs_.clear();
    previousRow_.clear();
    for (int ty = firstTileRow_; ty <= lastTileRow_ && static_cast<int>(runs_.size()) <= kMaxRects; ++ty) {
        currentRow_.clear();
        const std::uint64_t* row = tileRow(ty);
        std::size_t above = 0;
        for (int tx = nextBit(row, 0, tilesAcross_, true); tx < tilesAcross_;) {
            const int end = nextBit(row, tx, tilesAcross_, false);
            while (above < previousRow_.size() && runs_[previousRow_[above]].x < tx)
                ++above;
            if (above < previousRow_.size() && runs_[previousRow_[above]].x == tx
                && runs_[previousRow_[above]].width == end - tx) {
                ++runs_[previousRow_[above]].height;
                currentRow_.push_back(previousRow_[above]);
            } else {
                currentRow_.push_back(static_cast<int>(runs_.size()));
                runs_.push_back({tx, ty, end - tx, 1});
            }
            tx = nextBit(row, end, tilesAcross_, true);
        }
        std::swap(previousRow_, currentRow_);
    }
}

// Too many runs: the damaged rows grouped into at most kMaxRects bands, each the bounds of its
// damaged tiles.
void DamageTracker::bands(std::vector<PixelRect>& result) const
{
    const int rows = lastTileRow_ - firstTileRow_ + 1;
    const int bandRows = (rows + kMaxRects - 1) / kMaxRects;
    for (int band = firstTileRow_; band <= lastTileRow_; band += bandRows) {
        int tx0 = tilesAcross_, tx1 = 0, ty0 = -1, ty1 = -1;
        for (int ty = band; ty < std::min(band + bandRows, lastTileRow_ + 1); ++ty) {
            const std::uint64_t* row = tileRow(ty);
            const int first = nextBit(row, 0, tilesAcross_, true);
            if (first == tilesAcross_)
                continue;
            int last = 0;
            for (int word = wordsPerRow_ - 1; word >= 0; --word)
                if (row[word]) {
                    last = word * 64 + 63 - std::countl_zero(row[word]);
                    break;
                }
            tx0 = std::min(tx0, first);
            tx1 = std::max(tx1, last + 1);
            if (ty0 < 0)
                ty0 = ty;
            ty1 = ty + 1;
        }
        if (ty0 >= 0)
            result.push_back(pixelsOfTiles(tx0, ty0, tx1, ty1));
    }
}

}  // namespace saverkit
