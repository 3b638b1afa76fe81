/*
 * Encodes pictures into a WebM, MP4 or APNG file through FFmpeg's libraries. The constructor picks
 * the format, opens the file, the encoder and the muxer, and writes the header. Each picture is
 * then converted to the encoder's pixel layout, stamped with its frame number and sent; the
 * packets that come back go to the muxer, whose bytes reach the file through writePacket and seek.
 * finish drains the encoder, writes the trailer and commits the file, so it has to be the last
 * call. Refused requests throw UsageError, failed encodes and writes CommandFailure, and a lack of
 * memory std::bad_alloc.
 */
#include "FfmpegVideo.h"

#include "AtomicFile.h"
#include "EncoderFailure.h"
#include "FrameSink.h"
#include "HostError.h"
#include "VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// One row of the table below. The option strings are key=value pairs joined by colons, as
// optionsOf parses them; an empty one sets nothing.
struct VideoFormat {
    const char* extension;
    const char* muxer;
    const char* encoder;
    const char* codecName;  // what the user is told
    AVPixelFormat pixels;
    bool evenSize;  // 4:2:0 chroma needs whole pairs of pixels
    double maxRate;
    // Encoder and muxer options: a sharp picture at a size fit for sharing, looping forever;
    // H.264 looks 20 frames ahead instead of 40, which halves what it holds.
    const char* encoderOptions;
    const char* muxerOptions;
};

const VideoFormat formats[] = {
    {".webm", "webm", "libvpx-vp9", "VP9", AV_PIX_FMT_YUV420P, true, 1000,
     "crf=30:b=0:deadline=good:cpu-used=4:row-mt=1", ""},
    {".mp4", "mp4", "libx264", "H.264", AV_PIX_FMT_YUV420P, true, 1000, "crf=20:preset=medium:rc-lookahead=20", ""},
    {".apng", "apng", "apng", "APNG", AV_PIX_FMT_RGB24, false, 1000, "", "plays=0"},
};

std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

const VideoFormat* formatOf(const std::string& path)
{
    const std::string extension = videoExtension(path);
    for (const VideoFormat& format : formats)
        if (extension == format.extension)
            return &format;
    return nullptr;
}

// The caller owns the result. Empty text gives a null dictionary, which FFmpeg takes as no
// options.
AVDictionary* optionsOf(const char* text)
{
    AVDictionary* options = nullptr;
    if (*text)
        av_dict_parse_string(&options, text, "=", ":", 0);
    return options;
}

// The release function is a template argument, so the deleter stores nothing. unique_ptr calls it
// for non-null pointers only, which lets releaseIo dereference its argument unchecked.
template<auto release> struct Releaser {
    template<typename T> void operator()(T* pointer) const { release(pointer); }
};
template<typename T, auto release> using Owned = std::unique_ptr<T, Releaser<release>>;

// avio_context_free leaves the buffer alone. It is freed through io->buffer because FFmpeg may
// have replaced the one first handed over.
void releaseIo(AVIOContext* io)
{
    av_freep(&io->buffer);
    avio_context_free(&io);
}
void releaseCodec(AVCodecContext* codec)
{
    avcodec_free_context(&codec);
}
void releaseFrame(AVFrame* frame)
{
    av_frame_free(&frame);
}
void releasePacket(AVPacket* packet)
{
    av_packet_free(&packet);
}

// Holds a reference, not a copy: avcodec_open2 and avformat_write_header swap the dictionary for
// one of the entries they did not use, and that one is freed on leaving the scope, by a throw too.
struct OptionsFreed {
    AVDictionary*& options;
    ~OptionsFreed() { av_dict_free(&options); }
};

}  // namespace

// Members are destroyed in reverse order, and that matters: the container goes before the io its
// pb points to, and io before the file its callbacks write to. The callbacks hold `this`, so the
// object must stay at its address.
class FfmpegVideo : public FrameSink {
public:
    FfmpegVideo(std::string path, int width, int height, double framesPerSecond);
    void addFrame(const QImage& picture) override;
    void finish() override;

private:
    void convert(const QImage& picture);
    int openCodec(const AVCodec* encoder, AVDictionary** options);
    void send(const AVFrame* frame);
    void outOfMemoryIf(int error) const;
    [[noreturn]] void fail(int error);

    // Output through the file's own descriptor, so that the file stays unnamed until whole.
    static int writePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    // Declared before `path`, since it is initialised from the constructor's argument before that
    // is moved from.
    const VideoFormat* format = nullptr;
    std::string path;
    AtomicFile file;
    int writeError = 0;  // errno of the last failed write, for the message
    Owned<AVIOContext, releaseIo> io;
    Owned<AVFormatContext, avformat_free_context> container;
    Owned<AVCodecContext, releaseCodec> codec;
    AVStream* stream = nullptr;  // the container's
    // One frame and one packet serve the whole file, reused from picture to picture.
    Owned<AVFrame, releaseFrame> frame;
    Owned<AVPacket, releasePacket> packet;
    Owned<SwsContext, sws_freeContext> scaler;
    // The next timestamp, in ticks of the codec's time base, which is one frame long.
    std::int64_t nextFrame = 0;
};

namespace {

// Runs in the constructor's initialiser list before the file is opened, so a request refused here
// opens none. A 641x480 picture is refused for .mp4 but passes for .apng.
const VideoFormat& checkedFormat(const std::string& path, int width, int height, double framesPerSecond)
{
    const std::string named = "--video " + oneLine(path);
    const VideoFormat* format = formatOf(path);
    if (!format)
        throw UsageError(named + ": not a format of the video module");
    if (!avcodec_find_encoder_by_name(format->encoder))
        throw UsageError(named + ": the installed FFmpeg libraries have no " + format->encoder + " encoder for "
                         + format->codecName);
    if (format->evenSize && (width % 2 != 0 || height % 2 != 0))
        throw UsageError(named + ": " + format->codecName + " needs an even width and height, not "
                         + std::to_string(width) + "x" + std::to_string(height));
    if (framesPerSecond > format->maxRate)
        throw UsageError(named + ": " + format->codecName + " shows at most " + std::to_string(int(format->maxRate))
                         + " frames a second");
    return *format;
}

}  // namespace

FfmpegVideo::FfmpegVideo(std::string pathAsked, int width, int height, double framesPerSecond)
    : format(&checkedFormat(pathAsked, width, height, framesPerSecond)), path(std::move(pathAsked)),
      file(openedVideoFile(path))
{
    // The libraries' own log lines would break the one-line messages: failures are ours to say.
    av_log_set_level(AV_LOG_QUIET);
    const std::string named = "--video " + oneLine(path);
    const AVCodec* encoder = avcodec_find_encoder_by_name(format->encoder);
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    // The 1 makes the context writable; there is no read callback. When this fails the buffer is
    // still ours to free, and av_free accepts null.
    io.reset(buffer ? avio_alloc_context(buffer, bufferSize, 1, this, nullptr, writePacket, seek) : nullptr);
    if (!io) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, format->muxer, nullptr) < 0 || !made)
        throw std::bad_alloc();
    container.reset(made);
    container->pb = io.get();
    // Tells libavformat that pb belongs to the caller and is not to be closed by it.
    container->flags |= AVFMT_FLAG_CUSTOM_IO;

    stream = avformat_new_stream(container.get(), nullptr);
    codec.reset(avcodec_alloc_context3(encoder));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!stream || !codec || !frame || !packet)
        throw std::bad_alloc();
    // The nearest fraction with terms up to 100000: 29.97 becomes 2997/100, and the time base its
    // inverse, 100/2997 of a second for each frame.
    const AVRational rate = av_d2q(framesPerSecond, 100000);
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = format->pixels;
    codec->framerate = rate;
    codec->time_base = av_inv_q(rate);
    // Measured at 1080p: beyond four threads, VP9 and H.264 encode no faster and only hold more
    // frames (H.264 at one per processor grew past 900 MB).
    codec->thread_count = 4;
    if (format->pixels == AV_PIX_FMT_YUV420P) {
        // What swscale converts to by default, said in the file so that players read it back so.
        codec->colorspace = AVCOL_SPC_SMPTE170M;
        codec->color_range = AVCOL_RANGE_MPEG;
    }
    // Some containers, MP4 among them, keep the encoder's headers in the file's own header. The
    // flag has to be set before the encoder opens, as that is when it produces them.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* encoderOptions = optionsOf(format->encoderOptions);
    OptionsFreed freeEncoderOptions{encoderOptions};
    if (const int error = openCodec(encoder, &encoderOptions); error < 0) {
        outOfMemoryIf(error);
        throw UsageError(named + ": the " + format->encoder + " encoder refused: " + errorText(error));
    }
    // Comes after opening, because only then does the codec hold its final parameters and header
    // data.
    if (avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0)
        throw std::bad_alloc();
    // A wish only: avformat_write_header may choose another time base, so send rescales to
    // whatever the stream has by then.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = rate;
    AVDictionary* muxerOptions = optionsOf(format->muxerOptions);
    OptionsFreed freeMuxerOptions{muxerOptions};
    // A header that reached the file and failed there (a full disk) fails as any later write.
    if (const int error = avformat_write_header(container.get(), &muxerOptions); error < 0) {
        if (writeError != 0)
            fail(error);
        throw UsageError(named + ": cannot be written: " + errorText(error));
    }

    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    frame->format = format->pixels;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::bad_alloc();
    // BGR0 is how a 0xffRRGGBB pixel lies in little-endian memory, its last byte ignored. Both
    // sizes are equal, so only the pixel format changes.
    scaler.reset(sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, format->pixels,
                                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
    if (!scaler)
        throw std::bad_alloc();
}

// FFmpeg's C code cannot pass an exception on, so a system_error becomes a negative code here, and
// its errno stays in writeError for fail to report.
int FfmpegVideo::writePacket(void* opaque, std::uint8_t* data, int size)
{
    auto* self = static_cast<FfmpegVideo*>(opaque);
    try {
        self->file.write(data, std::size_t(size));
        return size;
    } catch (const std::system_error& error) {
        self->writeError = error.code().value();
        return AVERROR(self->writeError);
    }
}

std::int64_t FfmpegVideo::seek(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<FfmpegVideo*>(opaque);
    // AVSEEK_SIZE asks for the file's size and must not move the position. AVSEEK_FORCE, below, is
    // a hint lseek does not know, so it is masked out.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return fstat(self->file.fd(), &status) == 0 ? std::int64_t(status.st_size) : AVERROR(errno);
    }
    const off_t position = lseek(self->file.fd(), off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : std::int64_t(position);
}

int FfmpegVideo::openCodec(const AVCodec* encoder, AVDictionary** options)
{
    // Standard error belongs to the whole process, so it is silenced just for this call; the
    // caller gets the code once it is restored.
    const LibraryOutputSilenced quiet;
    return avcodec_open2(codec.get(), encoder, options);
}

// Every parameter an encoder could refuse is checked before it opens, and the encoders hold a few
// dozen frames (look-ahead, references, one set per thread): one that fails with no room left for
// that many is short of memory.
void FfmpegVideo::outOfMemoryIf(int error) const
{
    // Four bytes a pixel: 1920x1080 makes 8,294,400 bytes, and 32 such frames about 253 MiB. Small
    // pictures are tested with the floor of 64 MiB instead.
    const std::size_t frameBytes = std::size_t(4) * std::size_t(codec->width) * std::size_t(codec->height);
    if (error == AVERROR(ENOMEM) || !addressSpaceFor(std::max<std::size_t>(32 * frameBytes, 64 << 20)))
        throw std::bad_alloc();
}

// A failed write explains the error better than the code FFmpeg hands back, so writeError goes
// first, and memory is considered only without one.
void FfmpegVideo::fail(int error)
{
    if (writeError == 0)
        outOfMemoryIf(error);
    const std::string cause = writeError != 0 ? std::strerror(writeError) : errorText(error);
    throw CommandFailure("could not write " + oneLine(path) + ": " + cause);
}

void FfmpegVideo::convert(const QImage& picture)
{
    const std::uint8_t* source[] = {picture.constBits()};
    const int sourceStride[] = {int(picture.bytesPerLine())};
    sws_scale(scaler.get(), source, sourceStride, 0, picture.height(), frame->data, frame->linesize);
}

// A null frame tells the encoder that no more will come and makes it give up what it holds. One
// frame may yield no packet or several.
void FfmpegVideo::send(const AVFrame* next)
{
    const LibraryOutputSilenced quiet;
    int error = avcodec_send_frame(codec.get(), next);
    if (error < 0)
        fail(error);
    // Emptying the encoder until it asks for input ensures that it accepts the next frame.
    while ((error = avcodec_receive_packet(codec.get(), packet.get())) == 0) {
        // With a stream time base of 1/1000, tick 3 at 25 frames a second becomes 120.
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, ready for the next round.
        error = av_interleaved_write_frame(container.get(), packet.get());
        if (error < 0)
            fail(error);
    }
    // EAGAIN means the encoder wants another frame, AVERROR_EOF that it is drained after the null
    // one: both are normal ends of the loop.
    if (error != AVERROR(EAGAIN) && error != AVERROR_EOF)
        fail(error);
}

void FfmpegVideo::addFrame(const QImage& picture)
{
    // The encoder may still refer to the buffers of the last picture for its look-ahead. This
    // gives the frame fresh ones in that case; converting into shared ones would alter pictures
    // not yet encoded.
    if (const int error = av_frame_make_writable(frame.get()); error < 0)
        fail(error);
    convert(picture);
    frame->pts = nextFrame++;
    send(frame.get());
}

void FfmpegVideo::finish()
{
    send(nullptr);
    if (const int error = av_write_trailer(container.get()); error < 0)
        fail(error);
    // avio_flush returns nothing, so a failure to write the last buffered bytes shows only in
    // io->error. It is checked before commit, so that a truncated file is not put in place.
    avio_flush(io.get());
    if (io->error < 0)
        fail(io->error);
    try {
        file.commit();
    } catch (const std::system_error& error) {
        throw CommandFailure("could not write " + oneLine(path) + ": " + error.code().message());
    }
}

// C linkage keeps the symbol's name unmangled, and default visibility exports it even from a
// module built with hidden symbols.
extern "C" __attribute__((visibility("default"))) FrameSink* saverhostMakeVideo(std::string path, int width, int height,
                                                                                double framesPerSecond)
{
    return new FfmpegVideo(std::move(path), width, height, framesPerSecond);
}
