#pragma once

#include "FrameSink.h"

#include <string>

// What the video module (libsaverhost-video.so) exports: a WebM (VP9), MP4 (H.264) or APNG
// file, by the name's extension, through FFmpeg's libraries, owned by the caller. Checks all
// that can be known before the first frame: throws UsageError for an encoder the installed
// libraries lack, an odd size where the format needs even ones, or a place where the file
// cannot be written.
extern "C" FrameSink* saverhostMakeVideo(std::string path, int width, int height, double framesPerSecond);
