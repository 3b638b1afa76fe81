#pragma once

#include <QImage>

#include <string>
#include <vector>

// Every frame of a video file as FFmpeg's libraries decode it, as QImage::Format_RGB32
// pictures, with the time in seconds at which each is shown; empty when the file cannot be read.
struct DecodedVideo {
    std::vector<QImage> frames;
    std::vector<double> times;
};
DecodedVideo decodedVideo(const std::string& path);
