#include <saverkit/host/Canvas.h>

#include "draw/DamageTracker.h"
#include "draw/PathSurface.h"
#include "draw/PixelBuffer.h"
#include "draw/StoredPixel.h"
#include <saverkit/Log.h>
#include <saverkit/host/HostServices.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace saverkit {

namespace {
constexpr std::uint32_t kOpaqueBlack = 0xff000000u;

bool finite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Cairo keeps device coordinates in 24.8 fixed point, rounded to nearest.
constexpr double kFixedLimit = 1 << 22;  // well inside its range

long long toFixed(double value)
{
    return std::llrint(value * 256);
}

// Aliased, Cairo covers the pixels whose centres lie inside an edge, and at an exact half takes
// the pixel after a leading edge but not the one after a trailing edge: the index of the first
// pixel at or after the fixed-point edge.
long long pixelEdge(long long fixed)
{
    return (fixed + 127) >> 8;
}

// The pixels are zeroed when allocated; black is written when the picture is first used.
void fillBlack(PixelBuffer& buffer)
{
    buffer.populate();
    for (int y = 0; y < buffer.height(); ++y)
        std::fill_n(buffer.row(y), buffer.width(), kOpaqueBlack);
}

PathPaint pathPaint(const Color& color, bool antialias)
{
    // A colour's components are already within [0, 1].
    return {color.redComponent(), color.greenComponent(), color.blueComponent(), color.alphaComponent(), antialias};
}
}  // namespace

struct Canvas::Impl {
    PixelBuffer buffer;
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
    // Cairo over the buffer, made by the first drawing that is not whole pixels (loading the
    // path library then) and again after a resize; until then the process maps no Cairo.
    std::unique_ptr<PathSurface> paths;
    // Cairo and direct writes share the buffer: Cairo must be flushed before the pixels are
    // touched and told after they were, but only when the other side last used them. The
    // target's `direct` says which side that was.
    PixelTarget* target = nullptr;
    DamageTracker damage;
    // The picture is made black when something first draws on it or reads it: the pages of a
    // view that only draws through OpenGL are never touched, so they cost no memory. Until
    // then the direct fills see no pixels (a 0 x 0 target) and come here.
    bool pending = false;

    void attach(PixelTarget& pixelTarget)
    {
        target = &pixelTarget;
        damage.attach(pixelTarget.damage);
    }

    void adopt(PixelBuffer next)
    {
        paths.reset();  // it drew on the old pixels
        buffer = std::move(next);
        data = reinterpret_cast<unsigned char*>(buffer.pixels());
        width = buffer.width();
        height = buffer.height();
        stride = buffer.stride();
        target->pixels = buffer.pixels();
        target->pitch = stride / 4;
        target->width = width;
        target->height = height;
        setDirect(true);
        damage.reset(width, height);
        if (width > 0 && height > 0)
            damage.add({0, 0, width, height});
    }

    // The pixels are zeroed: black is written when first needed.
    void deferBlack()
    {
        pending = width > 0 && height > 0;
        if (pending)
            target->width = target->height = 0;
    }

    void materialise()
    {
        if (!pending)
            return;
        pending = false;
        fillBlack(buffer);
        target->width = width;
        target->height = height;
    }

    void setDirect(bool direct)
    {
        target->direct = direct;
        target->ready = direct && target->opaque;
    }

    void releaseToPixels()
    {
        if (!target->direct) {
            paths->flush();
            setDirect(true);
        }
    }

    // Before Cairo draws: it must know the pixels changed behind its back. Null when there is
    // nothing to draw on or Cairo cannot be had: the drawing is then skipped.
    PathSurface* releaseToCairo()
    {
        if (width == 0 || height == 0)
            return nullptr;
        if (!paths && !(paths = wrapPixels(buffer.pixels(), width, height, stride)))
            return nullptr;
        if (target->direct) {
            paths->markDirty();
            setDirect(false);
        }
        return paths.get();
    }

    // `rect` in buffer rows, inside the canvas and not empty. The rectangles of the hot path
    // are a few pixels wide: a plain loop beats vector code with its set-up; wide ones go to
    // the library's fill.
    __attribute__((optimize("no-tree-vectorize"))) void fillPixels(PixelRect rect, std::uint32_t pixel)
    {
        releaseToPixels();
        const int pitch = stride / 4, columns = rect.width, rows = rect.height;
        std::uint32_t* line
            = reinterpret_cast<std::uint32_t*>(data) + static_cast<std::ptrdiff_t>(rect.y) * pitch + rect.x;
        if (columns >= 16) {
            fillWide(line, pitch, columns, rows, pixel);
        } else {
            for (int r = 0; r < rows; ++r, line += pitch)
                for (int c = 0; c < columns; ++c)
                    line[c] = pixel;
        }
        damage.add(rect);
    }

    __attribute__((noinline)) static void fillWide(std::uint32_t* line, int pitch, int columns, int rows,
                                                   std::uint32_t pixel)
    {
        for (int r = 0; r < rows; ++r, line += pitch)
            std::fill_n(line, columns, pixel);
    }

    // What a drawing through Cairo said; the area it may have changed counts as damaged.
    void drew(const char* failure, double x0, double y0, double x1, double y1)
    {
        if (failure)
            logMessage("drawing failed: %s", failure);
        damageViewBox(x0, y0, x1, y1);
    }

    // Everything but the hot case of fillRect.
    __attribute__((noinline)) void fillRectGeneral(double x, double y, double w, double h, const Color& color,
                                                   bool antialias)
    {
        double x0 = x, x1 = x + w, y0 = y, y1 = y + h;
        if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)))
            return;
        // A rectangle of negative size covers the same area as its mirror image, as Cairo fills it.
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        x0 = std::max(x0, 0.0), y0 = std::max(y0, 0.0);
        x1 = std::min(x1, double(width)), y1 = std::min(y1, double(height));
        if (x0 >= x1 || y0 >= y1)
            return;
        // Whole pixels once clipped: the direct fill too.
        PixelRect area;
        if (wholeOpaquePixels(color.alphaComponent() >= 1, makeRect(x0, y0, x1 - x0, y1 - y0), width, height, area)) {
            fillPixels(area, opaquePixel(color));
            return;
        }
        // Clipped first: the pixels inside the canvas are the same, and Cairo's fixed-point
        // coordinates never see huge values.
        if (PathSurface* cairo = releaseToCairo())
            drew(cairo->fillRect(x0, y0, x1 - x0, y1 - y0, pathPaint(color, antialias)), x0, y0, x1, y1);
    }

    // An aliased stroke of a horizontal or vertical line: with butt caps, the rectangle of the
    // line's length by its width, rasterised as Cairo does, written straight into the buffer.
    // False for coordinates too far out to reason about in Cairo's fixed point.
    bool strokeStraight(Point from, Point to, double lineWidth, std::uint32_t pixel)
    {
        const double limit = kFixedLimit;
        if (std::max({std::abs(from.x), std::abs(from.y), std::abs(to.x), std::abs(to.y), lineWidth}) >= limit)
            return false;
        // Device space: y flipped, as the context's matrix does before Cairo rounds to fixed point.
        const long long ax = toFixed(from.x), bx = toFixed(to.x);
        const long long ay = toFixed(height - from.y), by = toFixed(height - to.y);
        const long long half = toFixed(lineWidth / 2);
        long long x0, x1, y0, y1;
        if (from.y == to.y) {
            x0 = std::min(ax, bx), x1 = std::max(ax, bx), y0 = ay - half, y1 = ay + half;
        } else {
            x0 = ax - half, x1 = ax + half, y0 = std::min(ay, by), y1 = std::max(ay, by);
        }
        const long long left = std::max(pixelEdge(x0), 0LL), right = std::min(pixelEdge(x1), 0LL + width);
        const long long top = std::max(pixelEdge(y0), 0LL), bottom = std::min(pixelEdge(y1), 0LL + height);
        if (left < right && top < bottom)
            fillPixels({int(left), int(top), int(right - left), int(bottom - top)}, pixel);
        return true;
    }

    // Damage of a view-space box [x0, x1) x [y0, y1), grown to whole pixels and clipped.
    void damageViewBox(double x0, double y0, double x1, double y1)
    {
        const double left = std::max(std::floor(x0), 0.0), right = std::min(std::ceil(x1), double(width));
        const double bottom = std::max(std::floor(y0), 0.0), top = std::min(std::ceil(y1), double(height));
        if (left >= right || bottom >= top)
            return;
        damage.add({int(left), height - int(top), int(right - left), int(top - bottom)});
    }

    // Lets `paint` fill or stroke the path; `margin` is how far the paint can reach beyond
    // the path's points, for the damage.
    template<typename Paint> void drawPath(const BezierPath& path, double margin, Paint paint)
    {
        double box[4];
        if (path.elements().empty() || !pathBounds(path, margin, box))
            return;
        materialise();
        if (PathSurface* cairo = releaseToCairo())
            drew(paint(*cairo), box[0], box[1], box[2], box[3]);
    }

    // Bounds of every point of the path (a curve lies inside its control points), grown by
    // `margin`; false when a point is not finite and the path must not be drawn.
    bool pathBounds(const BezierPath& path, double margin, double box[4]) const
    {
        box[0] = box[1] = INFINITY;
        box[2] = box[3] = -INFINITY;
        for (const BezierPath::Element& e : path.elements()) {
            const int points = e.verb == BezierPath::Verb::Curve ? 3 : e.verb == BezierPath::Verb::Close ? 0 : 1;
            for (int i = 0; i < points; ++i) {
                if (!finite(e.points[i]))
                    return false;
                box[0] = std::min(box[0], e.points[i].x);
                box[1] = std::min(box[1], e.points[i].y);
                box[2] = std::max(box[2], e.points[i].x);
                box[3] = std::max(box[3], e.points[i].y);
            }
        }
        box[0] -= margin, box[1] -= margin, box[2] += margin, box[3] += margin;
        return true;
    }
};

Canvas::Canvas(int width, int height) : impl_(std::make_unique<Impl>()), context_(*this)
{
    impl_->attach(context_.pixelTarget());
    impl_->adopt(PixelBuffer(width, height));
    impl_->deferBlack();
}

Canvas::~Canvas()
{
    // Drawing calls after this must find no context rather than a destroyed one.
    if (GraphicsContext::currentContext() == &context_)
        HostServices::setCurrentContext(nullptr);
}

int Canvas::width() const
{
    return impl_->width;
}

int Canvas::height() const
{
    return impl_->height;
}

void Canvas::makePixelsNow()
{
    impl_->materialise();
}

void Canvas::resize(int width, int height)
{
    Impl& d = *impl_;
    if (width == d.width && height == d.height)
        return;
    PixelBuffer next(width, height);
    if (next.width() != width || next.height() != height)
        return;       // keep the picture we have
    if (d.pending) {  // all black still: nothing to keep
        d.adopt(std::move(next));
        d.deferBlack();
        return;
    }
    fillBlack(next);
    d.releaseToPixels();
    const int columns = std::min(width, d.width), rows = std::min(height, d.height);
    // Bottom rows line up: buffer row r of the old picture is row r + (height - old height).
    for (int r = 0; r < rows; ++r)
        std::memcpy(next.row(height - rows + r), d.buffer.row(d.height - rows + r),
                    static_cast<std::size_t>(columns) * 4);
    d.adopt(std::move(next));
}

void Canvas::fillRect(Rect rect, const Color& color, bool antialias)
{
    Impl& d = *impl_;
    d.materialise();
    // The hot case, tested first and cheaply.
    PixelRect area;
    if (wholeOpaquePixels(color.alphaComponent() >= 1, rect, d.width, d.height, area)) {
        d.fillPixels(area, opaquePixel(color));
        return;
    }
    d.fillRectGeneral(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, color, antialias);
}

void Canvas::strokeLine(Point from, Point to, double lineWidth, const Color& color, bool antialias)
{
    if (!finite(from) || !finite(to) || !std::isfinite(lineWidth))
        return;
    Impl& d = *impl_;
    d.materialise();
    const double width = std::max(lineWidth, 0.0);
    if (!antialias && color.alphaComponent() >= 1 && (from.x == to.x || from.y == to.y)
        && d.strokeStraight(from, to, width, opaquePixel(color)))
        return;
    PathSurface* cairo = d.releaseToCairo();
    if (!cairo)
        return;
    const double margin = width / 2 + 1;
    d.drew(cairo->strokeLine(from, to, width, pathPaint(color, antialias)), std::min(from.x, to.x) - margin,
           std::min(from.y, to.y) - margin, std::max(from.x, to.x) + margin, std::max(from.y, to.y) + margin);
}

void Canvas::fillPath(const BezierPath& path, const Color& color, bool antialias)
{
    impl_->drawPath(path, 1, [&](PathSurface& cairo) { return cairo.fillPath(path, pathPaint(color, antialias)); });
}

void Canvas::strokePath(const BezierPath& path, const Color& color, bool antialias)
{
    const double width = std::max(path.lineWidth(), 0.0);
    if (!std::isfinite(width))
        return;
    // Miter joins reach at most miter limit (10) times half the width beyond a corner.
    impl_->drawPath(path, 5 * width + 1,
                    [&](PathSurface& cairo) { return cairo.strokePath(path, width, pathPaint(color, antialias)); });
}

const std::uint32_t* Canvas::row(int y) const
{
    impl_->materialise();
    impl_->releaseToPixels();
    return reinterpret_cast<const std::uint32_t*>(impl_->data + static_cast<std::ptrdiff_t>(y) * impl_->stride);
}

std::uint32_t* Canvas::mutableRow(int y)
{
    impl_->materialise();
    impl_->releaseToPixels();
    return reinterpret_cast<std::uint32_t*>(impl_->data + static_cast<std::ptrdiff_t>(y) * impl_->stride);
}

int Canvas::stride() const
{
    return impl_->stride;
}

std::uint32_t Canvas::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= impl_->width || y >= impl_->height)
        return 0;
    return row(impl_->height - 1 - y)[x];
}

std::vector<PixelRect> Canvas::takeDamage()
{
    std::vector<PixelRect> damage;
    takeDamage(damage);
    return damage;
}

void Canvas::takeDamage(std::vector<PixelRect>& damage)
{
    impl_->damage.take(damage);
}

void Canvas::markDirty(PixelRect rect)
{
    const long long x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const long long x1 = std::min<long long>(0LL + rect.x + std::max(rect.width, 0), impl_->width);
    const long long y1 = std::min<long long>(0LL + rect.y + std::max(rect.height, 0), impl_->height);
    if (x0 < x1 && y0 < y1)
        impl_->damage.add({int(x0), int(y0), int(x1 - x0), int(y1 - y0)});
}

}  // namespace saverkit
