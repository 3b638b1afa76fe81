/*
 * Reads one video stream of a file into pictures and their times in seconds. decodedVideo feeds
 * packets to the decoder, receiveAll drains the frames it gives back, and pictureOf converts each
 * of them. All three share one Decoding, whose single frame and packet are reused throughout.
 */
#include "DecodedVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

struct Decoding {
    // Frees whatever decodedVideo had set up when it returned; these calls accept members that are
    // still null.
    ~Decoding()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&container);
    }
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
    int stream = -1;
};

QImage pictureOf(Decoding& d)
{
    QImage picture(d.frame->width, d.frame->height, QImage::Format_RGB32);
    // Source and target sizes are equal, so only the pixel format changes. The context is reused
    // while size and format stay the same.
    d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height, AVPixelFormat(d.frame->format),
                                    d.frame->width, d.frame->height, AV_PIX_FMT_BGR0,
                                    SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    std::uint8_t* target[] = {picture.bits()};
    const int stride[] = {int(picture.bytesPerLine())};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, target, stride);
    return picture;
}

void receiveAll(Decoding& d, DecodedVideo& video)
{
    const AVRational timeBase = d.container->streams[d.stream]->time_base;
    // One packet may yield no frame or several, so this runs until the decoder has none ready.
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        video.frames.push_back(pictureOf(d));
        // The timestamp counts time-base units: 50 at 1/25 is 2.0 seconds.
        video.times.push_back(double(d.frame->best_effort_timestamp) * av_q2d(timeBase));
    }
}

}  // namespace

DecodedVideo decodedVideo(const std::string& path)
{
    Decoding d;
    DecodedVideo frames;
    if (avformat_open_input(&d.container, path.c_str(), nullptr, nullptr) < 0
        || avformat_find_stream_info(d.container, nullptr) < 0)
        return frames;
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.container, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        return frames;
    d.codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(d.codec, d.container->streams[d.stream]->codecpar);
    if (avcodec_open2(d.codec, decoder, nullptr) < 0)
        return frames;
    while (av_read_frame(d.container, d.packet) >= 0) {
        if (d.packet->stream_index == d.stream && avcodec_send_packet(d.codec, d.packet) >= 0)
            receiveAll(d, frames);
        av_packet_unref(d.packet);
    }
    // A null packet starts draining; without it the frames the decoder still holds would be lost.
    avcodec_send_packet(d.codec, nullptr);
    receiveAll(d, frames);
    return frames;
}
