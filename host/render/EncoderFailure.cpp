#include "EncoderFailure.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

bool addressSpaceFor(std::size_t bytes)
{
    // A reservation without access counts against the address-space limit as any allocation
    // does, and touches no memory.
    void* reserved = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return false;
    munmap(reserved, bytes);
    return true;
}

LibraryOutputSilenced::LibraryOutputSilenced()
{
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0)
        return;
    savedStderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStderr_ >= 0)
        dup2(nowhere, STDERR_FILENO);
    close(nowhere);
}

LibraryOutputSilenced::~LibraryOutputSilenced()
{
    if (savedStderr_ < 0)
        return;
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
}
