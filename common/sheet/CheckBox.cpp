/*
 * Maps state 1 to a checked Qt button and other values to unchecked, with signals blocked so that
 * setState does not trigger handlers.
 */
#include <saverkit/CheckBox.h>

#include "sheet/SheetImpl.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace saverkit {

void CheckBox::setState(int state)
{
    if (auto* box = impl_->as<QAbstractButton>()) {
        const QSignalBlocker quiet(box);
        box->setChecked(state == 1);
    }
}

int CheckBox::state() const
{
    auto* box = impl_->as<QAbstractButton>();
    return box && box->isChecked() ? 1 : 0;
}

}  // namespace saverkit
