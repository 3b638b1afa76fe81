#pragma once

// Host side (Qt): showing a module's sheet. Module code never includes this.

class QWidget;

namespace saverkit {

class Window;

namespace Application {
// Shows the sheet attached to `window`, modal to it, until endSheet. Returns false for a
// window that is not a loaded sheet.
bool beginSheet(Window* sheet, QWidget* window);
// The sheet's top-level widget (null for anything else): for the host and for tests.
QWidget* sheetWidget(Window* sheet);
}  // namespace Application

}  // namespace saverkit
