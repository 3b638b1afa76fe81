/*
 * Defines SheetOwner's defaulted constructor and destructor with SheetWindow's full type in view.
 */
#include <saverkit/SheetOwner.h>

#include "sheet/SheetWindow.h"

namespace saverkit {

SheetOwner::SheetOwner() = default;

SheetOwner::~SheetOwner() = default;

}  // namespace saverkit
