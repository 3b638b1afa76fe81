#include "SheetOwner.h"

#include "SheetWindow.h"

SheetOwner::SheetOwner() = default;

SheetOwner::~SheetOwner() = default;
