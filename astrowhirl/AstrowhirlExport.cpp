// The bundle's one export: the factory the host makes the principal class with.
#include "AstrowhirlView.h"

#include "ModuleExport.h"

SAVER_PRINCIPAL_CLASS(AstrowhirlView)
