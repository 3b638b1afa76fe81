#pragma once

#include <saverkit/Color.h>

#include <cstdint>

namespace saverkit {

// The 8-bit channel Cairo stores for a colour channel: it rounds the double to 16 bits and
// keeps the high byte. Colour components are always within [0, 1].
inline std::uint32_t cairoChannel(double value)
{
    return static_cast<std::uint32_t>(value * 65535.0 + 0.5) >> 8;
}

// The buffer's pixel for an opaque colour.
inline std::uint32_t opaquePixel(const Color& color)
{
    return 0xff000000u | cairoChannel(color.redComponent()) << 16 | cairoChannel(color.greenComponent()) << 8
        | cairoChannel(color.blueComponent());
}

}  // namespace saverkit
