/*
 * Takes ownership of the Impl and defines the destructor where Impl is complete, as unique_ptr
 * requires.
 */
#include "sheet/SheetWindow.h"

#include "sheet/SheetImpl.h"

namespace saverkit {

SheetWindow::SheetWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl))
{
}

SheetWindow::~SheetWindow() = default;

}  // namespace saverkit
