#pragma once

// The module's one way of turning random() into numbers, so a colony seeded after srandom(s)
// is the same colony every time. The module never seeds the generator itself.

// random() in single precision times 2^-31: a value in [0, 1].
float unit_random();

// floor(n * unit_random()) in single precision, a result of n (or more, where n itself does not
// fit a float) folded to 0: a value in [0, n - 1] for n >= 1, and 0 for n <= 0. Draws once.
int random_pick(int n);
