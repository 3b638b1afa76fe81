#pragma once

#include "FrameSink.h"

#include <QImage>

#include <memory>
#include <string>

// One animation file of a render, the format chosen by the name's extension: ".gif" written
// here, ".webm" (VP9), ".mp4" (H.264) and ".apng" through FFmpeg's libraries. The file appears
// under its name only when finish() has written it whole (see AtomicFile).
class VideoWriter {
public:
    // Checks all that can be known before the first frame: throws UsageError for an unknown
    // extension, an encoder the installed libraries lack, an odd size where the format needs
    // even ones, or a place where the file cannot be written.
    VideoWriter(std::string path, int width, int height, double framesPerSecond);
    ~VideoWriter();  // unfinished, it leaves nothing behind
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Adds the picture (QImage::Format_RGB32, the size given) as the next frame. Throws
    // CommandFailure, naming the file and the cause, when it cannot be written.
    void addFrame(const QImage& picture) { sink_->addFrame(picture); }
    // Writes what the encoder still holds and the file's end, and puts the file in place.
    void finish() { sink_->finish(); }

private:
    std::unique_ptr<FrameSink> sink_;
};
