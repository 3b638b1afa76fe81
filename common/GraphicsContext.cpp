/*
 * Holds the one process-wide pointer to the current context, initially null.
 */
#include "GraphicsContext.h"

namespace {
GraphicsContext* current = nullptr;
}

GraphicsContext* GraphicsContext::currentContext()
{
    return current;
}

void GraphicsContext::setCurrentContext(GraphicsContext* context)
{
    current = context;
}
