#pragma once

#include <cstdint>

// One ant: heading 0 up, 1 right, 2 down, 3 left; dna[state] nonzero turns right, zero left.
struct Ant {
    std::uint8_t alive;
    std::int32_t x;
    std::int32_t y;
    std::int32_t direction;
    std::uint8_t dna[256];
};
