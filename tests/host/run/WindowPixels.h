#pragma once

#include <cstdint>
#include <vector>

// A test's own X connection, kept apart from headers whose names Xlib's macros and types clash
// with.
class WindowReader {
public:
    explicit WindowReader(const char* displayName);
    ~WindowReader();
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    bool hasSharedMemory() const;
    // The window's pixels as 0x00RRGGBB, rows top to bottom; empty when it cannot be read.
    std::vector<std::uint32_t> pixels(unsigned long window, int width, int height) const;
    // A top-level window of this size, mapped before it returns.
    unsigned long mappedWindow(int width, int height) const;

private:
    struct _XDisplay* display_;
};
