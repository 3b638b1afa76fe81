/*
 * Defines the destructor out of line, which anchors the class's type information here.
 */
#include "sheet/SheetWindow.h"

namespace saverkit {

SheetWindow::~SheetWindow() = default;

}  // namespace saverkit
