#pragma once

#include <saverkit/Color.h>
#include <saverkit/Control.h>

namespace saverkit {

// A colour swatch; pressing it opens a colour chooser. The colour it hands back always carries
// hue, saturation and brightness, whatever model the user picked it in; a colour set from code
// reads back exactly as set until the user picks another.
class ColorWell : public Control {
public:
    explicit ColorWell(std::unique_ptr<Impl> impl);

    void setColor(const Color& color);
    Color color() const { return color_; }

private:
    void showSwatch();
    Color color_ = Color::blackColor();
};

}  // namespace saverkit
