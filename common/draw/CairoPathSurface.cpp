// The path library, libsaverkit-paths.so: a canvas's paths through Cairo, which only the
// processes that draw one map.
#include "draw/PathSurface.h"

#include <cairo.h>

namespace saverkit {

namespace {

// Owns the Cairo surface and one context reused from drawing to drawing, but not the pixels, which
// must outlive it. Each drawing calls begin(), builds a path, paints it and returns end(): null on
// success, else Cairo's text for the error.
class CairoPathSurface final : public PathSurface {
public:
    // `surface` is in a good state.
    explicit CairoPathSurface(cairo_surface_t* surface) : surface_(surface), cr_(viewContext()) {}
    ~CairoPathSurface() override
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    CairoPathSurface(const CairoPathSurface&) = delete;
    CairoPathSurface& operator=(const CairoPathSurface&) = delete;

    void flush() override { cairo_surface_flush(surface_); }
    void markDirty() override { cairo_surface_mark_dirty(surface_); }

    const char* fillRect(double x, double y, double width, double height, const PathPaint& paint) override
    {
        begin(paint);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x, y, width, height);
        cairo_fill(cr_);
        return end();
    }

    const char* strokeLine(Point from, Point to, double lineWidth, const PathPaint& paint) override
    {
        begin(paint);
        cairo_new_path(cr_);
        cairo_move_to(cr_, from.x, from.y);
        cairo_line_to(cr_, to.x, to.y);
        cairo_set_line_width(cr_, lineWidth);
        cairo_stroke(cr_);
        return end();
    }

    const char* fillPath(const BezierPath& path, const PathPaint& paint) override
    {
        begin(paint);
        addPath(path);
        // Overlapping parts wound the same way stay filled; the even-odd rule would leave holes
        // there.
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr_);
        return end();
    }

    const char* strokePath(const BezierPath& path, double lineWidth, const PathPaint& paint) override
    {
        begin(paint);
        addPath(path);
        cairo_set_line_width(cr_, lineWidth);
        cairo_stroke(cr_);
        return end();
    }

private:
    // A context drawing in view coordinates: origin at the bottom-left, y up.
    cairo_t* viewContext() const
    {
        cairo_t* cr = cairo_create(surface_);
        cairo_matrix_t flip;
        // Maps y to height - y: on a surface 100 high, view y 30 becomes row coordinate 70.
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, cairo_image_surface_get_height(surface_));
        cairo_set_matrix(cr, &flip);
        return cr;
    }

    void begin(const PathPaint& paint)
    {
        // The context keeps its source and antialiasing between drawings, so both are set each
        // time.
        cairo_set_source_rgba(cr_, paint.red, paint.green, paint.blue, paint.alpha);
        cairo_set_antialias(cr_, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }

    const char* end()
    {
        // Cairo's errors stick to the context, so this one check catches a failure in any step
        // since begin().
        const cairo_status_t status = cairo_status(cr_);
        if (status == CAIRO_STATUS_SUCCESS)
            return nullptr;
        // A context in an error state ignores every later call: start a fresh one.
        cairo_destroy(cr_);
        cr_ = viewContext();
        // The text is a static string of Cairo's, so it outlives the destroyed context.
        return cairo_status_to_string(status);
    }

    void addPath(const BezierPath& path)
    {
        cairo_new_path(cr_);
        for (const BezierPath::Element& e : path.elements()) {
            switch (e.verb) {
            case BezierPath::Verb::Move: cairo_move_to(cr_, e.points[0].x, e.points[0].y); break;
            case BezierPath::Verb::Line: cairo_line_to(cr_, e.points[0].x, e.points[0].y); break;
            case BezierPath::Verb::Curve:
                // An element stores its end point first; Cairo wants the two control points before
                // it.
                cairo_curve_to(cr_, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y, e.points[0].x,
                               e.points[0].y);
                break;
            case BezierPath::Verb::Close: cairo_close_path(cr_); break;
            }
        }
    }

    // Declared before cr_, whose initialiser calls viewContext() and reads this surface.
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace

// On return either `surface` is set or `problem` says why not. C linkage keeps the exported name
// unmangled.
extern "C" __attribute__((visibility("default"))) void saverkitWrapPixels(std::uint32_t* pixels, int width, int height,
                                                                          int stride,
                                                                          std::unique_ptr<PathSurface>& surface,
                                                                          std::string& problem)
{
    // ARGB32 takes four bytes a pixel, so a row of 100 pixels must have a stride of exactly 400.
    if (stride != cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) {
        problem = "the picture's rows are not laid out as Cairo's";
        return;
    }
    cairo_surface_t* wrapped = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(wrapped) != CAIRO_STATUS_SUCCESS) {
        problem = cairo_status_to_string(cairo_surface_status(wrapped));
        // Cairo reports failure through a surface in an error state, not a null pointer, so it is
        // released like any other.
        cairo_surface_destroy(wrapped);
        return;
    }
    // The new object takes over the reference to `wrapped`; its destructor releases it.
    surface = std::make_unique<CairoPathSurface>(wrapped);
}

}  // namespace saverkit
