#pragma once

// Drawing paths on a canvas's pixels: the one entry point of the path library
// (libsaverkit-paths.so, Cairo and what it brings), which the kit loads the first time a canvas
// draws something that is not whole pixels.

#include <saverkit/BezierPath.h>
#include <saverkit/Geometry.h>

#include <cstdint>
#include <memory>
#include <string>

namespace saverkit {

// The colour and antialiasing of one drawing operation.
struct PathPaint {
    double red = 0, green = 0, blue = 0, alpha = 1;  // each within [0, 1]
    bool antialias = true;
};

// Cairo drawing in view coordinates (origin at the bottom-left, y up) on pixels it does not
// own, which must outlive it. The pixels are written directly too: flush() before that and
// markDirty() after, before Cairo draws again. Each drawing call returns why it failed, or null.
class PathSurface {
public:
    virtual ~PathSurface() = default;

    virtual void flush() = 0;
    virtual void markDirty() = 0;

    virtual const char* fillRect(double x, double y, double width, double height, const PathPaint& paint) = 0;
    virtual const char* strokeLine(Point from, Point to, double lineWidth, const PathPaint& paint) = 0;
    virtual const char* fillPath(const BezierPath& path, const PathPaint& paint) = 0;
    virtual const char* strokePath(const BezierPath& path, double lineWidth, const PathPaint& paint) = 0;
};

// The path surface over `pixels` (0xAARRGGBB words, `stride` bytes a row, which is width * 4),
// or null when the library cannot be loaded or the surface made; that is logged, a missing
// library once for the process.
std::unique_ptr<PathSurface> wrapPixels(std::uint32_t* pixels, int width, int height, int stride);

extern "C" {
// The same, in the path library: null and `problem` saying why in one line when Cairo cannot
// make the surface.
void saverkitWrapPixels(std::uint32_t* pixels, int width, int height, int stride, std::unique_ptr<PathSurface>& surface,
                        std::string& problem);
}

}  // namespace saverkit
