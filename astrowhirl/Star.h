#pragma once

#include <cstdint>

// One star of the whirl: its colour (only the low byte of each reaches GL), its distance from
// the centre, its position on the orbit in degrees and the degrees it turns per frame.
struct Star {
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    float dist = 0;
    float angle = 0;
    float speed = 0;
};
