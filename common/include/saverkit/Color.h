#pragma once

#include <cstdint>

namespace saverkit {

// An opaque or translucent colour in device RGB, with the hue, saturation and brightness it
// was made from (or that its RGB gives, through the usual hue-saturation-value model).
class Color {
public:
    static Color colorWithCalibratedHue(double hue, double saturation, double brightness, double alpha);
    static Color colorWithCalibratedRed(double red, double green, double blue, double alpha);
    static Color blackColor();
    static Color whiteColor();

    // (1 - fraction) * self + fraction * other, component by component; fraction is clamped to [0, 1].
    Color blendedColorWithFraction(double fraction, const Color& other) const;

    // Makes this the current colour of the current graphics context (no effect without one).
    void set() const;

    double redComponent() const { return red_; }
    double greenComponent() const { return green_; }
    double blueComponent() const { return blue_; }
    double alphaComponent() const { return alpha_; }
    // Worked out from the RGB when asked, unless the colour was made from them.
    double hueComponent() const;
    double saturationComponent() const;
    double brightnessComponent() const;

    bool operator==(const Color& other) const;

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
    double hue_ = 0, saturation_ = 0, brightness_ = 0;  // only when madeFromHsb_
    bool madeFromHsb_ = false;
};

// A colour made ready once for many fills (BezierPath::fillRect(rect, color)): with the pixel a
// canvas stores for it, so that a fill neither converts it nor makes it current.
class FillColor {
public:
    FillColor() : FillColor(Color::blackColor()) {}
    explicit FillColor(const Color& color);

    std::uint32_t pixel() const { return pixel_; }
    bool isOpaque() const { return opaque_; }
    const Color& color() const { return color_; }

private:
    std::uint32_t pixel_ = 0;
    bool opaque_ = false;
    Color color_;
};

}  // namespace saverkit
