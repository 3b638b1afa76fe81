#include "CheckBox.h"

#include "SheetImpl.h"

#include <QAbstractButton>
#include <QSignalBlocker>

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
