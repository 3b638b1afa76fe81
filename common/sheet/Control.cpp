/*
 * Passes the enabled state on to the widget behind the control.
 */
#include "sheet/SheetImpl.h"

namespace saverkit {

Control::Impl::~Impl() = default;

Control::Control(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

// Defined where Impl is a complete type, which unique_ptr needs in order to delete it.
Control::~Control() = default;

void Control::setEnabled(bool enabled)
{
    impl_->setEnabled(enabled);
}

bool Control::isEnabled() const
{
    return impl_->isEnabled();
}

}  // namespace saverkit
