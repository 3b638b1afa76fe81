/*
 * Picks an encoder by the path's extension and keeps it as a FrameSink, to which VideoWriter
 * forwards its frames and its finish. GIF has a writer class of its own; the other three formats
 * go through a factory function looked up at run time in a shared library, so a missing module
 * matters to them alone.
 */
#include "VideoWriter.h"

#include "FfmpegVideo.h"
#include "GifWriter.h"
#include "HostError.h"
#include "VideoFile.h"
#include <saverkit/host/LibraryBeside.h>

#include <dlfcn.h>

namespace {

// FFmpeg's libraries (over a hundred with their codecs) come with the video module, loaded by
// the first WebM, MP4 or APNG and kept for the rest of the process.
std::unique_ptr<FrameSink> ffmpegVideo(std::string path, int width, int height, double framesPerSecond)
{
    // Initial text, for a module that opens but lacks the symbol.
    std::string problem = "it has no entry point";
    void* module
        = saverkit::openLibraryBeside(reinterpret_cast<const void*>(&ffmpegVideo), "libsaverhost-video.so", problem);
    // decltype takes just the function's type from the header, so the program need not link to the
    // module.
    auto* make
        = module ? reinterpret_cast<decltype(&saverhostMakeVideo)>(dlsym(module, "saverhostMakeVideo")) : nullptr;
    if (!make)
        throw CommandFailure("--video " + oneLine(path) + " needs saverhost's video module: " + oneLine(problem));
    return std::unique_ptr<FrameSink>(make(std::move(path), width, height, framesPerSecond));
}

std::unique_ptr<FrameSink> sinkFor(std::string path, int width, int height, double framesPerSecond)
{
    // Taken first, because path is moved into the sink below.
    const std::string extension = videoExtension(path);
    if (extension == ".gif")
        return std::make_unique<GifWriter>(std::move(path), width, height, framesPerSecond);
    if (extension == ".webm" || extension == ".mp4" || extension == ".apng")
        return ffmpegVideo(std::move(path), width, height, framesPerSecond);
    throw UsageError("--video " + oneLine(path)
                     + ": unknown video format (the name must end in .webm, .mp4, .gif or .apng)");
}

}  // namespace

VideoWriter::VideoWriter(std::string path, int width, int height, double framesPerSecond)
    : sink_(sinkFor(std::move(path), width, height, framesPerSecond))
{
}

VideoWriter::~VideoWriter() = default;
