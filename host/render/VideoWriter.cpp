#include "VideoWriter.h"

#include "FfmpegVideo.h"
#include "GifWriter.h"
#include "VideoFile.h"

namespace {

std::unique_ptr<FrameSink> sinkFor(std::string path, int width, int height, double framesPerSecond)
{
    if (videoExtension(path) == ".gif")
        return std::make_unique<GifWriter>(std::move(path), width, height, framesPerSecond);
    return makeFfmpegVideo(std::move(path), width, height, framesPerSecond);
}

}  // namespace

VideoWriter::VideoWriter(std::string path, int width, int height, double framesPerSecond)
    : sink_(sinkFor(std::move(path), width, height, framesPerSecond))
{
}

VideoWriter::~VideoWriter() = default;
