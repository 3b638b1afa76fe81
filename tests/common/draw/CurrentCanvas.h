#pragma once

#include <saverkit/GraphicsContext.h>
#include <saverkit/host/Canvas.h>
#include <saverkit/host/HostServices.h>

#include <cstdint>

constexpr std::uint32_t kOpaqueBlack = 0xff000000u, kOpaqueWhite = 0xffffffffu;

// A canvas made current for the test's drawing calls, as the host does around a frame.
struct CurrentCanvas {
    saverkit::Canvas canvas;
    CurrentCanvas(int width, int height) : canvas(width, height)
    {
        saverkit::HostServices::setCurrentContext(&canvas.context());
    }
    ~CurrentCanvas() { saverkit::HostServices::setCurrentContext(nullptr); }
    saverkit::GraphicsContext& context() { return canvas.context(); }
};
