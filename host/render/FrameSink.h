#pragma once

#include <QImage>

// Where the frames of a `render --video` go: one animation file in one format.
class FrameSink {
public:
    virtual ~FrameSink() = default;  // unfinished, the file leaves nothing behind
    // Adds the picture (QImage::Format_RGB32, the size given) as the next frame. Throws
    // CommandFailure, naming the file and the cause, when it cannot be written.
    virtual void addFrame(const QImage& picture) = 0;
    // Writes what is still held and the file's end, and puts the file in place.
    virtual void finish() = 0;
};
