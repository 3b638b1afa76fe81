/*
 * Lets code set fractional values on a slider that holds only whole positions, by remembering the
 * exact value beside the rounded knob position.
 */
#include <saverkit/Slider.h>

#include "sheet/SheetImpl.h"

#include <QAbstractSlider>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace saverkit {

Slider::Slider(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
}

// With a range of 0 to 10, 2.4 puts the knob at 2 and floatValue() still returns 2.4; once the
// knob is at 5 it returns 5. NaN is ignored, since it can be neither clamped nor rounded
// meaningfully.
void Slider::setFloatValue(float value)
{
    auto* slider = impl_->as<QAbstractSlider>();
    if (!slider || std::isnan(value))
        return;
    const float clamped
        = std::clamp(value, static_cast<float>(slider->minimum()), static_cast<float>(slider->maximum()));
    const QSignalBlocker quiet(slider);
    slider->setValue(static_cast<int>(std::lround(clamped)));
    setValue_ = clamped;
    hasSetValue_ = true;
}

float Slider::floatValue() const
{
    auto* slider = impl_->as<QAbstractSlider>();
    if (!slider)
        return 0;
    // The knob still where code put it: the exact value, not its rounded position.
    if (hasSetValue_ && slider->value() == static_cast<int>(std::lround(setValue_)))
        return setValue_;
    return static_cast<float>(slider->value());
}

}  // namespace saverkit
