#include <saverkit/Application.h>

#include "sheet/SheetImpl.h"
#include <saverkit/host/SheetPresentation.h>

namespace saverkit {

QWidget* Application::sheetWidget(Window* sheet)
{
    auto* loaded = dynamic_cast<SheetWindow*>(sheet);
    return loaded ? loaded->impl().widget.data() : nullptr;
}

bool Application::beginSheet(Window* sheet, QWidget* window)
{
    QWidget* widget = sheetWidget(sheet);
    if (!widget)
        return false;
    // A dialog of the window: a title and a close button, no minimise or maximise.
    widget->setParent(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    widget->setWindowModality(Qt::WindowModal);
    widget->show();
    widget->raise();
    widget->activateWindow();
    return true;
}

void Application::endSheet(Window* sheet)
{
    if (QWidget* widget = sheetWidget(sheet))
        widget->hide();
}

}  // namespace saverkit
