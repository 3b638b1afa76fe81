/*
 * Lets code that knows only Window reach the Qt side of an options sheet. Each call casts to
 * SheetWindow first, so null or another kind of window gives null, false or no action.
 */
#include <saverkit/Application.h>

#include "sheet/SheetWindow.h"
#include <saverkit/host/SheetPresentation.h>

namespace saverkit {

QWidget* Application::sheetWidget(Window* sheet)
{
    auto* loaded = dynamic_cast<SheetWindow*>(sheet);
    return loaded ? loaded->widget() : nullptr;
}

bool Application::beginSheet(Window* sheet, QWidget* window)
{
    auto* loaded = dynamic_cast<SheetWindow*>(sheet);
    return loaded && loaded->beginIn(window);
}

void Application::endSheet(Window* sheet)
{
    if (auto* loaded = dynamic_cast<SheetWindow*>(sheet))
        loaded->end();
}

}  // namespace saverkit
