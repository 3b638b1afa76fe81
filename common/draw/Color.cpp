/*
 * Makes colours from hue, saturation and brightness or from red, green and blue, with every
 * component clamped to [0, 1]. Red, green and blue are filled in either way; a colour made from
 * hue also keeps the values it was given, while others work them out at each call. set() stores
 * the colour in the current graphics context, where the path drawing picks it up.
 */
#include <saverkit/Color.h>

#include <saverkit/GraphicsContext.h>

#include "draw/StoredPixel.h"

#include <algorithm>
#include <cmath>

namespace saverkit {

namespace {
// Components live in [0, 1]; NaN counts as 0 so no conversion downstream sees it.
double unit(double value)
{
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

struct Hsv {
    double hue, saturation, brightness;
};

// The largest component picks the third of the colour circle, the other two the place in it. Red
// 1, green 0, blue 0.5 gives sector -0.5, so hue -0.083, wrapped to 0.917. Greys have no chroma
// and get hue 0.
Hsv hsvFromRgb(double r, double g, double b)
{
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    const double chroma = maximum - minimum;
    Hsv hsv{0, maximum > 0 ? chroma / maximum : 0, maximum};
    if (chroma > 0) {
        double sector;
        if (maximum == r)
            sector = (g - b) / chroma;
        else if (maximum == g)
            sector = 2 + (b - r) / chroma;
        else
            sector = 4 + (r - g) / chroma;
        hsv.hue = sector / 6;
        if (hsv.hue < 0)
            hsv.hue += 1;
    }
    return hsv;
}
}  // namespace

Color Color::colorWithCalibratedHue(double hue, double saturation, double brightness, double alpha)
{
    Color c;
    c.madeFromHsb_ = true;
    c.hue_ = unit(hue);
    c.saturation_ = unit(saturation);
    c.brightness_ = unit(brightness);
    c.alpha_ = unit(alpha);

    // Hue 1 is the same point of the circle as hue 0.
    const double h6 = (c.hue_ >= 1 ? 0 : c.hue_) * 6;
    const int sector = std::min(static_cast<int>(h6), 5);
    const double f = h6 - sector;
    const double v = c.brightness_, s = c.saturation_;
    // Within a sector, p is the lowest component, q falls and t rises. Hue 0.25 at full saturation
    // and brightness gives h6 1.5, sector 1, f 0.5: red 0.5, green 1, blue 0.
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: c.red_ = v, c.green_ = t, c.blue_ = p; break;
    case 1: c.red_ = q, c.green_ = v, c.blue_ = p; break;
    case 2: c.red_ = p, c.green_ = v, c.blue_ = t; break;
    case 3: c.red_ = p, c.green_ = q, c.blue_ = v; break;
    case 4: c.red_ = t, c.green_ = p, c.blue_ = v; break;
    default: c.red_ = v, c.green_ = p, c.blue_ = q; break;
    }
    return c;
}

Color Color::colorWithCalibratedRed(double red, double green, double blue, double alpha)
{
    Color c;
    c.red_ = unit(red);
    c.green_ = unit(green);
    c.blue_ = unit(blue);
    c.alpha_ = unit(alpha);
    return c;
}

Color Color::blackColor()
{
    return colorWithCalibratedRed(0, 0, 0, 1);
}

Color Color::whiteColor()
{
    return colorWithCalibratedRed(1, 1, 1, 1);
}

Color Color::blendedColorWithFraction(double fraction, const Color& other) const
{
    const double f = unit(fraction);
    auto mix = [f](double a, double b) { return (1 - f) * a + f * b; };
    // Mixed in red, green and blue, so the result keeps no hue from either colour.
    return colorWithCalibratedRed(mix(red_, other.red_), mix(green_, other.green_), mix(blue_, other.blue_),
                                  mix(alpha_, other.alpha_));
}

double Color::hueComponent() const
{
    // Black made with hue 0.6 still answers 0.6, which its red, green and blue could not tell.
    return madeFromHsb_ ? hue_ : hsvFromRgb(red_, green_, blue_).hue;
}

double Color::saturationComponent() const
{
    return madeFromHsb_ ? saturation_ : hsvFromRgb(red_, green_, blue_).saturation;
}

double Color::brightnessComponent() const
{
    return madeFromHsb_ ? brightness_ : hsvFromRgb(red_, green_, blue_).brightness;
}

bool Color::operator==(const Color& other) const
{
    // Equal red, green and blue are not enough: blacks made with hues 0.2 and 0.6 differ.
    return red_ == other.red_ && green_ == other.green_ && blue_ == other.blue_ && alpha_ == other.alpha_
        && hueComponent() == other.hueComponent() && saturationComponent() == other.saturationComponent()
        && brightnessComponent() == other.brightnessComponent();
}

void Color::set() const
{
    if (GraphicsContext* context = GraphicsContext::currentContext())
        context->setColor(*this);
}

// Converts the colour to its pixel once and notes whether alpha is 1, which Canvas requires before
// it writes pixels directly.
FillColor::FillColor(const Color& color)
    : pixel_(opaquePixel(color)), opaque_(color.alphaComponent() >= 1), color_(color)
{
}

}  // namespace saverkit
