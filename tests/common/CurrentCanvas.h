#pragma once

#include "Canvas.h"
#include "GraphicsContext.h"

#include <cstdint>

constexpr std::uint32_t kOpaqueBlack = 0xff000000u, kOpaqueWhite = 0xffffffffu;

// A canvas made current for the test's drawing calls, as the host does around a frame.
struct CurrentCanvas {
    Canvas canvas;
    CurrentCanvas(int width, int height) : canvas(width, height) { GraphicsContext::setCurrentContext(&canvas.context()); }
    ~CurrentCanvas() { GraphicsContext::setCurrentContext(nullptr); }
    GraphicsContext& context() { return canvas.context(); }
};
