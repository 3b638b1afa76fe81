// The bundle's one export: the factory the host makes the principal class with.
#include "AstrowhirlView.h"

#include <saverkit/ModuleExport.h>

using namespace saverkit;

SAVER_PRINCIPAL_CLASS(AstrowhirlView)
