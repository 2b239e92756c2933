/*
 * Reads a film back into plain values that a test can compare: the frame count, size, rate, codec
 * and the pixels of the first frame. decodeFilm picks one video stream, feeds its packets to a
 * decoder and counts what comes out, and toRgb converts the first of those frames. When the file
 * or its decoder cannot be opened, the result keeps its defaults, so a caller looks at opened or
 * first before it asks for a pixel.
 */
#pragma once

// A film read back with FFmpeg, as a player would: every frame decoded.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

struct DecodedFilm {
    bool opened = false;
    std::string codec;
    int width = 0, height = 0;
    double frameRate = 0;
    int frames = 0;
    // The first frame as RGB rows, top row first.
    std::vector<unsigned char> first;

    // Needs a decoded first frame and a position inside it, as the index is not checked. In a film
    // 64 wide, pixel (32, 12) starts at byte (12 * 64 + 32) * 3 = 2400.
    std::vector<unsigned char> pixel(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {first[i], first[i + 1], first[i + 2]};
    }
};

inline std::vector<unsigned char> toRgb(const AVFrame* frame)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(frame->width) * frame->height * 3);
    SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_RGB24,
                                     SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    unsigned char* out[1] = {rgb.data()};
    // Output rows are packed with no padding, which pixel() relies on; the decoder's own rows may
    // be padded, hence linesize.
    const int stride[1] = {frame->width * 3};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
    sws_freeContext(sws);
    return rgb;
}

inline DecodedFilm decodeFilm(const std::string& path)
{
    DecodedFilm film;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return film;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        AVStream* stream = format->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(context, stream->codecpar);
        if (avcodec_open2(context, decoder, nullptr) == 0) {
            film.opened = true;
            film.codec = decoder->name;
            film.width = stream->codecpar->width;
            film.height = stream->codecpar->height;
            // An unknown average rate has a numerator of 0, and then the stream's base rate is
            // used instead.
            film.frameRate = av_q2d(stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate);
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            // One packet may give no frame or several, so the decoder is emptied after each packet
            // until it has nothing more to give.
            auto receive = [&] {
                while (avcodec_receive_frame(context, frame) == 0) {
                    if (film.frames++ == 0)
                        film.first = toRgb(frame);
                }
            };
            while (av_read_frame(format, packet) == 0) {
                if (packet->stream_index == index && avcodec_send_packet(context, packet) == 0)
                    receive();
                av_packet_unref(packet);
            }
            // A null packet tells the decoder that the input has ended. Frames it still holds back
            // for reordering come out only then, and would otherwise be missing from the count.
            avcodec_send_packet(context, nullptr);
            receive();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
        avcodec_free_context(&context);
    }
    avformat_close_input(&format);
    return film;
}
