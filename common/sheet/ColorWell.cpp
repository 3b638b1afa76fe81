/*
 * Keeps the well's colour here and uses the widget to paint it and to open the chooser. Colours
 * from code and from the chooser both go through setColor, so the swatch follows each change.
 */
#include <saverkit/ColorWell.h>

#include "sheet/SheetImpl.h"

namespace saverkit {

ColorWell::ColorWell(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
    impl_->openChooserOnPress([this] { return color_; }, [this](const Color& picked) { setColor(picked); });
    showSwatch();
}

void ColorWell::setColor(const Color& color)
{
    color_ = color;
    showSwatch();
}

void ColorWell::showSwatch()
{
    impl_->showColor(color_);
}

}  // namespace saverkit
