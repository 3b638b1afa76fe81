#include "RandomRule.h"

#include <cstdlib>

float unit_random()
{
    return static_cast<float>(random()) * 0x1p-31f;
}

int random_pick(int n)
{
    const float limit = static_cast<float>(n);
    const float product = limit * unit_random();
    // Compared as floats first: a product of 2^31 does not fit an int.
    if (!(product < limit))
        return 0;
    const int pick = static_cast<int>(product);
    return pick >= n ? 0 : pick;
}
