#include "sheet/WidgetSheetWindow.h"

namespace saverkit {

WidgetSheetWindow::~WidgetSheetWindow()
{
    delete root_.data();  // widgets first: nothing may reach a control while they go
    controls_.clear();
}

bool WidgetSheetWindow::beginIn(QWidget* window)
{
    if (!root_)
        return false;
    // A dialog of the window: a title and a close button, no minimise or maximise.
    root_->setParent(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    root_->setWindowModality(Qt::WindowModal);
    root_->show();
    root_->raise();
    root_->activateWindow();
    return true;
}

void WidgetSheetWindow::end()
{
    if (root_)
        root_->hide();
}

}  // namespace saverkit
