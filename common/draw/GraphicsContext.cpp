/*
 * Holds the current-context pointer and, on each colour change, recomputes the packed pixel and
 * the flags kept beside it in target_.
 */
#include <saverkit/GraphicsContext.h>

#include <saverkit/host/HostServices.h>

#include "draw/StoredPixel.h"

namespace saverkit {

GraphicsContext* GraphicsContext::current_ = nullptr;

void HostServices::setCurrentContext(GraphicsContext* context)
{
    GraphicsContext::current_ = context;
}

void GraphicsContext::setColor(const Color& color)
{
    color_ = color;
    target_.pixel = opaquePixel(color);
    target_.opaque = color.alphaComponent() >= 1;
    // A translucent colour clears this even on a direct target.
    target_.ready = target_.opaque && target_.direct;
}

}  // namespace saverkit
