/*
 * Encodes RGB pictures into a film file with FFmpeg. open builds a State holding the muxer,
 * encoder, frame and scaler, and keeps it only when all of it worked. writeFrame pads a picture to
 * the encoder's size, converts its colours, sends it and drains the finished packets into a
 * temporary file. close flushes the encoder, writes the trailer and puts the file under its real
 * name. A set state_ is what makes the film open.
 */
#include "output/FilmEncoder.h"

#include "data/SafeFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// A codec that may be offered; filmCodecsFor still drops it when this FFmpeg lacks the encoder,
// the container refuses it or it does not start.
struct Candidate {
    const char* name;
    const char* description;
    bool hasQuality;
};

// In the order a chooser lists them: compressed for sharing first.
const Candidate kCandidates[] = {
    {"libx264", "H.264 (x264)", true}, {"mpeg4", "MPEG-4 part 2", true},        {"mjpeg", "Motion JPEG", true},
    {"ffv1", "FFV1, lossless", false}, {"rawvideo", "Uncompressed RGB", false},
};

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Null for a codec outside the table, which openCodec then treats as a lossy one.
const Candidate* candidateNamed(const std::string& name)
{
    for (const Candidate& c : kCandidates)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Players want 4:2:0 from a lossy codec; a lossless one keeps the colours.
AVPixelFormat pixelFormatFor(const AVCodec* codec, bool lossy)
{
    const AVPixelFormat* formats = codec->pix_fmts;
    if (!formats)
        return AV_PIX_FMT_YUV420P;
    // Motion JPEG's 4:2:0 is the full-range one.
    const AVPixelFormat subsampled = codec->id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    if (lossy)
        for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f)
            if (*f == subsampled)
                return subsampled;
    // Reached by lossless codecs, and by lossy ones without the subsampled format: the listed
    // format that loses least from RGB24.
    return avcodec_find_best_pix_fmt_of_list(formats, AV_PIX_FMT_RGB24, 0, nullptr);
}

// Quality 1..100 as the codec's own scale: x264's constant rate factor,
// or the fixed quantiser of the MPEG-style codecs.
void setQuality(AVCodecContext* context, AVDictionary** options, const std::string& codec, int quality)
{
    quality = std::clamp(quality, 1, 100);
    if (codec == "libx264") {
        av_dict_set(options, "preset", "veryfast", 0);
        // A lower factor is better: quality 100 gives 10, 50 gives 25 and 1 gives 40.
        av_dict_set_int(options, "crf", std::lround(40.0 - 0.3 * quality), 0);
    } else if (codec == "mpeg4" || codec == "mjpeg") {
        // Maps 1..100 onto quantisers 31..2: quality 75 gives 31 - 21.7, rounded to 9. FFmpeg
        // takes it in lambda units and heeds it only with the QSCALE flag.
        const long q = std::lround(31.0 - (quality - 1) * 29.0 / 99.0);
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = static_cast<int>(FF_QP2LAMBDA * q);
    }
}

// The step is a power of two: 641 with log2Step 1 becomes 642, and with 0 it stays 641.
int roundUpTo(int value, int log2Step)
{
    const int step = 1 << log2Step;
    return (value + step - 1) / step * step;
}

bool containerTakes(const AVOutputFormat* container, const AVCodec* codec)
{
    // Compared with 1 because FFmpeg answers with a negative code when it cannot tell, which would
    // otherwise count as true.
    return avformat_query_codec(container, codec->id, FF_COMPLIANCE_NORMAL) == 1;
}

}  // namespace

// Owns what one film needs. The pointers start null and are filled as opening proceeds, so that an
// opening which stops halfway is cleaned up by the destructor.
struct FilmEncoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::string fileName;
    // Written under a temporary name and put in place when closed.
    std::unique_ptr<ReplacingFile> file;
    int width = 0, height = 0;  // the pictures'; the codec's may be padded
    // Frames written so far, which is also the next frame's time stamp.
    int frames = 0;
    bool headerWritten = false;
    std::vector<unsigned char> padded;

    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        // The file must be closed while the format context that points to it still exists; close()
        // leaves pb null, so it is not closed twice.
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    std::string failed(const std::string& what) const { return "film \"" + fileName + "\": " + what; }

    // Hands every packet the encoder has ready to the file.
    int drain()
    {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            // Neither is a failure: EAGAIN means that the encoder wants another picture first, EOF
            // that it has been flushed.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return 0;
            if (r < 0)
                return r;
            // The encoder counts in frames, but the muxer may have picked a finer unit when the
            // header was written: at 25 frames/s, time 1 becomes 512 in units of 1/12800 s.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0)
                return r;
            // Output is buffered, so a full disk can show up here although the write call itself
            // succeeded.
            if (format->pb && format->pb->error < 0)
                return format->pb->error;
        }
    }

    // The picture as the codec's size, its last row and column repeated.
    const unsigned char* pad(const unsigned char* rgb)
    {
        // A 641x481 picture for a 642x482 codec gets column 640 again as column 641 and row 480
        // again as row 481. The result is the caller's own buffer when nothing is added, else
        // `padded`, which the next picture overwrites.
        const int w = codec->width, h = codec->height;
        if (w == width && h == height)
            return rgb;
        padded.resize(static_cast<std::size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y) {
            const unsigned char* from = rgb + static_cast<std::size_t>(std::min(y, height - 1)) * width * 3;
            unsigned char* to = padded.data() + static_cast<std::size_t>(y) * w * 3;
            std::memcpy(to, from, static_cast<std::size_t>(width) * 3);
            for (int x = width; x < w; ++x)
                std::memcpy(to + x * 3, from + (width - 1) * 3, 3);
        }
        return padded.data();
    }

    bool openCodec(const AVCodec* found, int frameRate, const FilmCodecChoice& choice, std::string& error);
    bool openFile(std::string& error);
};

std::string filmContainerFor(const std::string& fileName)
{
    std::string lower = fileName;
    // Taken as unsigned char because tolower is undefined for negative values, which bytes outside
    // ASCII can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.ends_with(".avi"))
        return "avi";
    if (lower.ends_with(".mp4"))
        return "mp4";
    if (lower.ends_with(".mkv"))
        return "matroska";
    return "";
}

std::vector<FilmCodec> filmCodecsFor(const std::string& fileName)
{
    std::vector<FilmCodec> codecs;
    const std::string container = filmContainerFor(fileName);
    const AVOutputFormat* format = container.empty() ? nullptr : av_guess_format(container.c_str(), nullptr, nullptr);
    if (!format)
        return codecs;
    // The trial opens are no news to anyone: libx264 would describe itself
    // on stderr each time the codec chooser opens.
    const int logLevel = av_log_get_level();
    // The level is global to the process, so it is put back after the loop.
    av_log_set_level(AV_LOG_ERROR);
    for (const Candidate& c : kCandidates) {
        const AVCodec* codec = avcodec_find_encoder_by_name(c.name);
        if (!codec || !containerTakes(format, codec))
            continue;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->width = 64;
        context->height = 48;
        context->time_base = {1, 25};
        context->pix_fmt = pixelFormatFor(codec, c.hasQuality);
        AVDictionary* options = nullptr;
        setQuality(context, &options, c.name, 75);
        // Having the encoder is not enough; it must also start with the settings that a real film
        // would use.
        if (avcodec_open2(context, codec, &options) == 0)
            codecs.push_back({c.name, c.description, c.hasQuality});
        // avcodec_open2 leaves the options it did not recognise in the dictionary, so it is freed
        // whether or not opening worked.
        av_dict_free(&options);
        avcodec_free_context(&context);
    }
    av_log_set_level(logLevel);
    return codecs;
}

FilmCodecChoice defaultFilmCodec(const std::string& fileName)
{
    if (filmContainerFor(fileName) == "avi")
        return {"mjpeg", 75};
    return {avcodec_find_encoder_by_name("libx264") ? "libx264" : "mpeg4", 75};
}

FilmEncoder::FilmEncoder() = default;
FilmEncoder::~FilmEncoder()
{
    // A destructor has nobody to give the message to, but closing still finishes the film and puts
    // it in place.
    std::string ignored;
    close(ignored);
}

bool FilmEncoder::State::openCodec(const AVCodec* found, int frameRate, const FilmCodecChoice& choice,
                                   std::string& error)
{
    const Candidate* candidate = candidateNamed(choice.codec);
    const bool lossy = !candidate || candidate->hasQuality;
    stream = avformat_new_stream(format, nullptr);
    codec = avcodec_alloc_context3(found);
    if (!stream || !codec)
        return error = failed("out of memory"), false;
    codec->pix_fmt = pixelFormatFor(found, lossy);
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(codec->pix_fmt);
    // A format that shares colour between two columns has log2_chroma_w 1 and needs an even width;
    // the same goes for rows. Without a layout the size stays as it is.
    codec->width = roundUpTo(width, layout ? layout->log2_chroma_w : 0);
    codec->height = roundUpTo(height, layout ? layout->log2_chroma_h : 0);
    // One tick is one frame, so that writeFrame can use the frame's number as its time.
    codec->time_base = {1, frameRate};
    codec->framerate = {frameRate, 1};
    // Such containers store the codec's headers once, in the file header, rather than in the
    // stream. The encoder has to know before it is opened.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    setQuality(codec, &options, choice.codec, choice.quality);
    const int r = avcodec_open2(codec, found, &options);
    av_dict_free(&options);
    if (r < 0)
        return error = failed("the " + choice.codec + " encoder does not start: " + avError(r)), false;
    // Only after opening, when the encoder has settled its parameters and made its headers.
    avcodec_parameters_from_context(stream->codecpar, codec);
    // A wish only: writing the header may replace the stream's unit, which is why drain converts
    // the times.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet)
        return error = failed("out of memory"), false;
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return error = failed("out of memory"), false;
    // Both sizes are equal, so this only converts colours; pad has already brought the picture to
    // the codec's size.
    scaler = sws_getContext(codec->width, codec->height, AV_PIX_FMT_RGB24, codec->width, codec->height, codec->pix_fmt,
                            SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler)
        return error = failed("no conversion to " + std::string(av_get_pix_fmt_name(codec->pix_fmt))), false;
    return true;
}

bool FilmEncoder::State::openFile(std::string& error)
{
    // The descriptor is closed again at once, as FFmpeg opens the temporary file by name. The call
    // is ::close because plain close would mean the FilmEncoder's own.
    file = std::make_unique<ReplacingFile>(fileName);
    std::string why;
    if (!file->create(why))
        return error = failed("cannot be created: " + std::string(std::strerror(errno))), false;
    ::close(file->fd());
    file->released();
    // "file:" so that a name such as "pipe:1.mkv" stays a file's name.
    int r = avio_open(&format->pb, ("file:" + file->temporaryName()).c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return error = failed("cannot be created: " + avError(r)), false;
    r = avformat_write_header(format, nullptr);
    if (r < 0) {
        // Nothing of a film is in it yet; the temporary file goes with the state.
        avio_closep(&format->pb);
        return error = failed("cannot be started: " + avError(r)), false;
    }
    // Tells close() that a trailer may be written; FFmpeg does not allow one without a header.
    headerWritten = true;
    return true;
}

bool FilmEncoder::open(const std::string& fileName, int width, int height, int frameRate, const FilmCodecChoice& choice,
                       std::string& error, const std::string& comment)
{
    // FFmpeg's own errors say more than a code; its progress lines are noise.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    std::string ignored;
    // Any earlier film is finished first, even if this opening then fails.
    close(ignored);
    auto state = std::make_unique<State>();
    state->fileName = fileName;
    state->width = width;
    state->height = height;
    const std::string container = filmContainerFor(fileName);
    if (container.empty())
        return error = state->failed("the name must end in .avi, .mp4 or .mkv"), false;
    if (width < 1 || height < 1)
        return error = state->failed("no picture size"), false;
    const AVCodec* found = avcodec_find_encoder_by_name(choice.codec.c_str());
    if (!found)
        return error = state->failed("this FFmpeg has no " + choice.codec + " encoder"), false;
    avformat_alloc_output_context2(&state->format, nullptr, container.c_str(), fileName.c_str());
    if (!state->format)
        return error = state->failed("this FFmpeg cannot write " + container), false;
    if (!containerTakes(state->format->oformat, found))
        return error = state->failed(choice.codec + " cannot go into this kind of film"), false;
    // Tags must be set before openFile, which writes the header.
    if (!comment.empty())
        av_dict_set(&state->format->metadata, "comment", comment.c_str(), 0);
    // The codec comes first: the header needs the stream's parameters, and an encoder that does
    // not start then leaves no file behind. A rate below 1 is taken as 1, since it becomes the
    // denominator of the time unit.
    if (!state->openCodec(found, std::max(frameRate, 1), choice, error) || !state->openFile(error))
        return false;
    state_ = std::move(state);
    return true;
}

bool FilmEncoder::isOpen() const
{
    return static_cast<bool>(state_);
}

bool FilmEncoder::writeFrame(const unsigned char* rgbTopRowFirst, int width, int height, std::string& error)
{
    State* s = state_.get();
    if (!s)
        return error = "no film is open", false;
    if (width != s->width || height != s->height) {
        error = s->failed("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                          " does not fit a film of " + std::to_string(s->width) + "x" + std::to_string(s->height));
        return false;
    }
    // The encoder may still refer to the last picture's buffer; in that case the frame gets a new
    // one instead of being overwritten.
    int r = av_frame_make_writable(s->frame);
    if (r < 0)
        return error = s->failed(avError(r)), false;
    const unsigned char* source = s->pad(rgbTopRowFirst);
    const int stride = s->codec->width * 3;
    sws_scale(s->scaler, &source, &stride, 0, s->codec->height, s->frame->data, s->frame->linesize);
    s->frame->pts = s->frames;
    r = avcodec_send_frame(s->codec, s->frame);
    if (r >= 0)
        r = s->drain();
    // Counted from 1 for the reader. The film stays open after a failure, and closing it is up to
    // the caller.
    if (r < 0)
        return error = s->failed("frame " + std::to_string(s->frames + 1) + " not written: " + avError(r)), false;
    ++s->frames;
    return true;
}

bool FilmEncoder::close(std::string& error)
{
    if (!state_)
        return true;
    // Taken out first, so that the film counts as closed however the rest goes and its State is
    // freed on return.
    std::unique_ptr<State> s = std::move(state_);
    // A null frame asks the encoder for the packets it is still holding back.
    int r = avcodec_send_frame(s->codec, nullptr);
    if (r >= 0)
        r = s->drain();
    // Written even if draining failed, so that the frames already in the file get their index. The
    // first error is the one reported.
    const int trailer = s->headerWritten ? av_write_trailer(s->format) : 0;
    if (r >= 0)
        r = trailer;
    if (r >= 0 && s->format->pb && s->format->pb->error < 0)
        r = s->format->pb->error;
    // Must come before commit, so that the buffered bytes are in the file when it gets its real
    // name.
    const int closed = avio_closep(&s->format->pb);
    if (r >= 0)
        r = closed;
    // Even a film not finished is put in place: what was written before plays.
    std::string why;
    const bool placed = s->file->commit(why);
    if (r < 0)
        error = s->failed("not finished: " + avError(r));
    else if (!placed)
        error = s->failed("cannot be put in place: " + why);
    return r >= 0 && placed;
}

int FilmEncoder::framesWritten() const
{
    return state_ ? state_->frames : 0;
}

int FilmEncoder::width() const
{
    return state_ ? state_->width : 0;
}

int FilmEncoder::height() const
{
    return state_ ? state_->height : 0;
}
