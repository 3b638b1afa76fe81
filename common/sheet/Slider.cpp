/*
 * Gives float values to a widget that moves in whole steps. The exact clamped value is remembered
 * and returned while the knob still stands at its rounded position. On a slider from 0 to 10,
 * setting 2.4 moves the knob to 2 and reads back 2.4; once the user drags it to 3, it reads 3.
 */
#include <saverkit/Slider.h>

#include "sheet/SheetImpl.h"

#include <algorithm>
#include <cmath>

namespace saverkit {

Slider::Slider(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
}

void Slider::setFloatValue(float value)
{
    Impl::SliderSteps steps;
    // NaN would pass through clamp, and lround has no defined result for it.
    if (!impl_->sliderSteps(steps) || std::isnan(value))
        return;
    const float clamped = std::clamp(value, static_cast<float>(steps.minimum), static_cast<float>(steps.maximum));
    impl_->setSliderValue(static_cast<int>(std::lround(clamped)));
    setValue_ = clamped;
    hasSetValue_ = true;
}

float Slider::floatValue() const
{
    Impl::SliderSteps steps;
    if (!impl_->sliderSteps(steps))
        return 0;
    // The knob still where code put it: the exact value, not its rounded position.
    if (hasSetValue_ && steps.value == static_cast<int>(std::lround(setValue_)))
        return setValue_;
    return static_cast<float>(steps.value);
}

}  // namespace saverkit
