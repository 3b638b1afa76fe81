/*
 * Names Crawlgrid as the module's principal class for the saver host.
 */
#include "Crawlgrid.h"

#include <saverkit/ModuleExport.h>

using namespace saverkit;

SAVER_PRINCIPAL_CLASS(Crawlgrid)
