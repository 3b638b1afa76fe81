/*
 * Holds a saver back until one byte arrives on the inherited descriptor; end of file or a read
 * error refuses the start.
 */
#include "run/ReleaseGate.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

bool waitForRelease()
{
    const char* const value = std::getenv(releaseDescriptorVariable);
    if (!value)
        return true;
    // Copied because unsetenv may invalidate what getenv returned.
    const std::string text = value;
    // Not for the processes this one starts.
    unsetenv(releaseDescriptorVariable);
    char* end = nullptr;
    const long descriptor = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || descriptor <= STDERR_FILENO || descriptor > 65535)
        return false;
    char byte = 0;
    ssize_t got = 0;
    do
        got = read(int(descriptor), &byte, 1);
    while (got < 0 && errno == EINTR);
    close(int(descriptor));
    return got == 1;
}
