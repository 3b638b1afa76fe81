/*
 * Holds the Impl that ties a control to its widget; without a widget, setEnabled does nothing and
 * isEnabled gives false.
 */
#include "sheet/SheetImpl.h"

namespace saverkit {

Control::Control(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

Control::~Control() = default;

void Control::setEnabled(bool enabled)
{
    if (impl_->widget)
        impl_->widget->setEnabled(enabled);
}

bool Control::isEnabled() const
{
    return impl_->widget && impl_->widget->isEnabled();
}

}  // namespace saverkit
