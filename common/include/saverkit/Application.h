#pragma once

namespace saverkit {

class Window;

// The application object the sheets talk to.
namespace Application {
// Closes a sheet shown with beginSheet (SheetPresentation.h); a sheet not shown is left alone.
void endSheet(Window* sheet);
}  // namespace Application

}  // namespace saverkit
