#include "RandomSeed.h"

#include <chrono>
#include <cstdlib>
#include <sys/random.h>
#include <unistd.h>

void seedRandomGenerator(std::optional<unsigned> seed)
{
    if (seed) {
        srandom(*seed);
        return;
    }
    unsigned entropy = 0;
    // getrandom only fails before the kernel's pool is ready or on a kernel without it; a seed
    // from the clock and the process id still differs from one start to the next.
    if (getrandom(&entropy, sizeof entropy, GRND_NONBLOCK) != sizeof entropy)
        entropy = unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) ^ unsigned(getpid());
    srandom(entropy);
}
