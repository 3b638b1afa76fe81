/*
 * Maps integer states onto a two-state widget: 1 checks it, and 0, -1 or 2 clears it.
 */
#include <saverkit/CheckBox.h>

#include "sheet/SheetImpl.h"

namespace saverkit {

void CheckBox::setState(int state)
{
    impl_->setChecked(state == 1);
}

int CheckBox::state() const
{
    return impl_->isChecked() ? 1 : 0;
}

}  // namespace saverkit
