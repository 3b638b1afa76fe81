#pragma once

#include "FrameSink.h"

#include <memory>
#include <string>

// A WebM (VP9), MP4 (H.264) or APNG file, by the name's extension, through FFmpeg's libraries.
// Checks all that can be known before the first frame: throws UsageError for an unknown
// extension, an encoder the installed libraries lack, an odd size where the format needs even
// ones, or a place where the file cannot be written.
std::unique_ptr<FrameSink> makeFfmpegVideo(std::string path, int width, int height, double framesPerSecond);
