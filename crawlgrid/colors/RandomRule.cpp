#include "RandomRule.h"

#include <cstdlib>

float unit_random()
{
    return static_cast<float>(random()) * 0x1p-31f;
}

int random_pick(int n)
{
    const float product = static_cast<float>(n) * unit_random();
    // A product of 2^31 does not fit an int. Below that the truncated pick is compared with n
    // itself, not with n as a float: above 2^24 the float may round n down to a valid index.
    if (!(product < 0x1p31f))
        return 0;
    const int pick = static_cast<int>(product);
    return pick >= n ? 0 : pick;
}
