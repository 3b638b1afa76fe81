#include "SheetWindow.h"

#include "SheetImpl.h"

SheetWindow::SheetWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SheetWindow::~SheetWindow() = default;
