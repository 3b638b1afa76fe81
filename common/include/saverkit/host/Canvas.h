#pragma once

#include <saverkit/BezierPath.h>
#include <saverkit/Color.h>
#include <saverkit/Geometry.h>
#include <saverkit/GraphicsContext.h>
#include <saverkit/PixelTarget.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace saverkit {

// A view's picture: 32-bit ARGB pixels (always opaque, rows top to bottom, as a Cairo image
// surface stores them) that keep their content between frames, with the y axis flipped to view
// coordinates. Whole pixels are written directly; anything else is drawn by Cairo over the same
// pixels. Records the pixels each frame changed so the host presents only those.
class Canvas {
public:
    // Largest picture: Cairo's limit per side, and 1 GiB of pixels.
    static constexpr int kMaxSide = 32767;
    static constexpr long long kMaxPixels = 1LL << 28;

    // Opaque black. A size beyond the limits, or one that cannot be allocated, gives 0 x 0.
    // The pixels are made black when first drawn or read, so a canvas nothing draws on (an
    // OpenGL view's) has its memory reserved but never touched, and costs none.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;
    // Writes the black pixels now when nothing has drawn on or read the canvas yet: a host that
    // waits for the window system to show the view's window does it meanwhile, and the first
    // frame then does not wait for them.
    void makePixelsNow();
    // Keeps the overlapping part of the picture, anchored at the lower-left; new area is black.
    // A size that cannot be allocated keeps the picture as it is.
    void resize(int width, int height);

    GraphicsContext& context() { return context_; }

    // The drawing operations behind BezierPath, in view coordinates.
    void fillRect(Rect rect, const Color& color, bool antialias);
    void strokeLine(Point from, Point to, double lineWidth, const Color& color, bool antialias);
    void fillPath(const BezierPath& path, const Color& color, bool antialias);
    void strokePath(const BezierPath& path, const Color& color, bool antialias);

    // Pixel access for the host and tests: 0xAARRGGBB at buffer row y (top is 0).
    const std::uint32_t* row(int y) const;
    std::uint32_t* mutableRow(int y);  // marks nothing dirty
    int stride() const;                // bytes per row
    // Pixel at view coordinates (x, y): y counted from the bottom row.
    std::uint32_t pixelAt(int x, int y) const;

    // Area changed since the last call, as a few rectangles; clears it. A new or resized
    // canvas counts as changed everywhere.
    std::vector<PixelRect> takeDamage();
    // The same into `damage`, reusing its storage.
    void takeDamage(std::vector<PixelRect>& damage);
    void markDirty(PixelRect rect);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    GraphicsContext context_;
};

}  // namespace saverkit
