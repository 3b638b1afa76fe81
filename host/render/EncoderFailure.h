#pragma once

#include <cstddef>

// The encoding libraries (libx264, libvpx) report a failed allocation as a generic error of their
// own, and some print a line of their own first. These tell it apart and keep it quiet.

// Whether `bytes` more of address space are to be had now: when they are not, an encoder's
// failure is taken to be out of memory.
bool addressSpaceFor(std::size_t bytes);

// While it lives, what the libraries write to standard error goes nowhere: the host says what
// failed, in one line.
class LibraryOutputSilenced {
public:
    LibraryOutputSilenced();
    ~LibraryOutputSilenced();
    LibraryOutputSilenced(const LibraryOutputSilenced&) = delete;
    LibraryOutputSilenced& operator=(const LibraryOutputSilenced&) = delete;

private:
    int savedStderr_ = -1;
};
