// Placeholder until the options sheet is built: no sheet, and the actions change nothing.
#include "AstrowhirlView.h"

Window* AstrowhirlView::configureSheet()
{
    return nullptr;
}

void AstrowhirlView::updateConfigureSheet(void*) {}

void AstrowhirlView::closeSheet_save(void*) {}

void AstrowhirlView::closeSheet_cancel(void*) {}

void AstrowhirlView::checkUpdates(void*) {}
