#include "Crawlgrid.h"

// Placeholders until the options sheet is built.

Window* Crawlgrid::configureSheet()
{
    return nullptr;
}

void Crawlgrid::updateConfigureSheet(void*) {}

void Crawlgrid::closeSheet_save(void*) {}

void Crawlgrid::closeSheet_cancel(void*) {}

void Crawlgrid::checkUpdates(void*) {}
