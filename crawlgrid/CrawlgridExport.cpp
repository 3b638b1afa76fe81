#include "Crawlgrid.h"

#include "ModuleExport.h"

SAVER_PRINCIPAL_CLASS(Crawlgrid)
