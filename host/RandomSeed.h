#pragma once

#include <optional>

// Seeds the C library's random() once, before the first view is made: with `seed` when the user
// gave one (the same picture every time), else from the system's entropy source, so that every
// start shows a new picture.
void seedRandomGenerator(std::optional<unsigned> seed);
