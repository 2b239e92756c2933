/*
 * Joins film segments into one film by copying their packets, without encoding again. joinFilms
 * first reads every segment to its end, checks that they are of one kind and, where their comments
 * name frames, that these follow on without gaps. Only then does it create the film under a
 * temporary name, with the first segment's stream as the model, and append the segments in the
 * order given. Times are worked out anew from a running frame count, and the result is put in
 * place only after it was finished without error.
 */
#include "output/FilmJoin.h"

#include "data/SafeFile.h"
#include "output/FilmSegments.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Returns false so that a caller can set the text and leave in one statement.
bool fail(std::string& error, const std::string& file, const std::string& why)
{
    error = "\"" + file + "\": " + why;
    return false;
}

struct InputCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// Freeing an output context does not close its file, unlike avformat_close_input for an input, so
// that is done here first.
struct OutputCloser {
    void operator()(AVFormatContext* f) const
    {
        if (f->pb)
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The file opened with its video stream's index; false with the reason.
bool openSegment(const std::string& path, Input& input, int& stream, std::string& error)
{
    AVFormatContext* format = nullptr;
    // "file:" so that a name such as "pipe:0" stays a file's name.
    int r = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr);
    if (r < 0)
        return fail(error, path, avError(r));
    // Owned from here on, so that the failures below close the file too.
    input.reset(format);
    r = avformat_find_stream_info(format, nullptr);
    if (r < 0)
        return fail(error, path, avError(r));
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return fail(error, path, "holds no video");
    return true;
}

AVRational frameRate(const AVStream* stream)
{
    // The average rate is 0 when FFmpeg could not work it out; the stream's base rate then stands
    // in.
    return stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
}

// The frames the file says it holds, by count or by length; -1 when it says neither.
std::int64_t declaredFrames(const AVFormatContext* format, const AVStream* stream)
{
    // nb_frames is 0 when unknown. The length then serves, the stream's before the whole file's: 2
    // s at 25 frames/s make 50 frames.
    if (stream->nb_frames > 0)
        return stream->nb_frames;
    const double rate = av_q2d(frameRate(stream));
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return std::llround(double(stream->duration) * av_q2d(stream->time_base) * rate);
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return std::llround(double(format->duration) / AV_TIME_BASE * rate);
    return -1;
}

// The stream's first presentation time, where it has one.
std::int64_t startTime(const AVStream* stream)
{
    return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

// The microsecond at which the stream shows its `frame`-th frame.
std::int64_t frameTime(const AVStream* video, std::int64_t frame)
{
    // The inverse of the rate is the length of one frame: at 25 frames/s, frame 3 is shown at
    // 120000.
    return av_rescale_q(frame, av_inv_q(frameRate(video)), AV_TIME_BASE_Q);
}

// How far, in microseconds, the `frame`-th packet's decoding (one frame
// time after the previous one's) must run ahead of its showing. Saturating:
// the file's numbers are not to be trusted.
std::int64_t leadOf(const AVStream* video, const AVPacket& packet, std::int64_t frame)
{
    // Packets come in decoding order. At 25 frames/s, packets showing frames 0, 3, 1, 2 have leads
    // of 0, -80, 40 and 40 ms, so decoding has to start 40 ms early.
    const std::int64_t shown =
        av_rescale_q(av_sat_sub64(packet.pts, startTime(video)), video->time_base, AV_TIME_BASE_Q);
    return av_sat_sub64(frameTime(video, frame), shown);
}

// Counts the video packets to the end of the file; false on a read error
// or a packet the demuxer found damaged.
bool countPackets(const std::string& path, AVFormatContext* format, int stream, FilmSegment& segment,
                  std::string& error)
{
    Packet packet(av_packet_alloc());
    if (!packet)
        return fail(error, path, "out of memory");
    int r = 0;
    while ((r = av_read_frame(format, packet.get())) >= 0) {
        const bool video = packet->stream_index == stream;
        const bool timed = packet->pts != AV_NOPTS_VALUE;
        // Worked out before the packet is released, which clears its flags.
        const bool damaged = video && (!timed || (packet->flags & AV_PKT_FLAG_CORRUPT));
        // segment.frames is still this packet's index, counted from 0; it goes up only afterwards,
        // so the message below counts from 1.
        if (video && timed)
            segment.decodeLead = std::max(segment.decodeLead, leadOf(format->streams[stream], *packet, segment.frames));
        segment.frames += video;
        av_packet_unref(packet.get());
        if (damaged)
            return fail(error, path, "frame " + std::to_string(segment.frames) + " is damaged or has no time");
    }
    // The loop also ends on a read error, and only EOF means that all packets were seen.
    if (r != AVERROR_EOF)
        return fail(error, path, "cannot be read to its end: " + avError(r));
    return true;
}

}  // namespace

bool readFilmSegment(const std::string& path, FilmSegment& segment, std::string& error)
{
    Input input;
    int index = 0;
    if (!openSegment(path, input, index, error))
        return false;
    const AVStream* stream = input->streams[index];
    const AVCodecParameters* codec = stream->codecpar;
    // Filled on the side, so that the caller's segment changes only on success.
    FilmSegment read;
    read.codec = avcodec_get_name(codec->codec_id);
    read.width = codec->width;
    read.height = codec->height;
    read.rateNumerator = frameRate(stream).num;
    read.rateDenominator = frameRate(stream).den;
    if (const AVDictionaryEntry* comment = av_dict_get(input->metadata, "comment", nullptr, 0))
        read.comment = comment->value;
    // Must come before countPackets, which divides by the rate.
    if (read.width < 1 || read.height < 1 || read.rateNumerator < 1 || read.rateDenominator < 1)
        return fail(error, path, "the video has no picture size or frame rate");
    if (!countPackets(path, input.get(), index, read, error))
        return false;
    const std::int64_t declared = declaredFrames(input.get(), stream);
    // A file that declares nothing is accepted only when it holds no frames, since otherwise a cut
    // could not be noticed.
    if (declared < 0 && read.frames > 0)
        return fail(error, path, "does not say how many frames it holds");
    // Only too few frames are an error; holding more than declared is accepted.
    if (declared > read.frames)
        return fail(error, path,
                    "cut short: " + std::to_string(read.frames) + " of its " + std::to_string(declared) + " frames");
    segment = read;
    return true;
}

namespace {

bool sameKind(const FilmSegment& a, const FilmSegment& b)
{
    // Rates are compared by cross-multiplying, so that 30/1 equals 60/2; 64 bits keep the products
    // from overflowing.
    return a.codec == b.codec && a.width == b.width && a.height == b.height &&
        std::int64_t(a.rateNumerator) * b.rateDenominator == std::int64_t(b.rateNumerator) * a.rateDenominator;
}

std::string kindText(const FilmSegment& s)
{
    char rate[64];
    if (s.rateDenominator == 1)
        std::snprintf(rate, sizeof rate, "%d", s.rateNumerator);
    else
        std::snprintf(rate, sizeof rate, "%d/%d", s.rateNumerator, s.rateDenominator);
    return s.codec + ", " + std::to_string(s.width) + "x" + std::to_string(s.height) + ", " + rate + " frames/s";
}

// Every segment read to its end and of the first one's kind.
bool checkSegments(const std::vector<std::string>& segments, std::vector<FilmSegment>& read, std::string& error)
{
    if (segments.empty())
        return error = "no segments to join", false;
    for (const std::string& path : segments) {
        FilmSegment segment;
        if (!readFilmSegment(path, segment, error))
            return false;
        // The first segment sets the kind, and the later ones are compared with it.
        if (!read.empty() && !sameKind(segment, read.front()))
            return fail(error, path,
                        "is " + kindText(segment) + ", not " + kindText(read.front()) + " as \"" + segments.front() +
                            "\"");
        read.push_back(segment);
    }
    return true;
}

std::string gapText(int first, int last)
{
    return "frames " + std::to_string(first) + " to " + std::to_string(last) + " are in no segment";
}

// Segments that say which frames of a run they hold follow on from each
// other over the frames that their film holds, each holding what it says.
bool checkCoverage(const std::vector<std::string>& paths, const std::vector<FilmSegment>& read, std::string& error)
{
    // Runs parallel to `paths` and `read`, so one index serves all three.
    std::vector<std::optional<SegmentFrames>> said;
    for (const FilmSegment& segment : read)
        said.push_back(parseSegmentComment(segment.comment));
    auto first = std::find_if(said.begin(), said.end(), [](const auto& s) { return s.has_value(); });
    // No segment names its frames, so there is nothing to check. Once one does, a segment without
    // a range is refused below.
    if (first == said.end())
        return true;
    const SegmentFrames film = **first;
    // The frame that the next segment must begin with. For a film of 0 to 99, segments 0-49 and
    // 50-99 move it to 50 and then 100, which passes the end; had the second begun at 60, frames
    // 50 to 59 would be reported. The segments are not sorted, so their order matters.
    int next = film.filmFirst;
    for (std::size_t i = 0; i < said.size(); ++i) {
        const std::optional<SegmentFrames>& frames = said[i];
        if (!frames || frames->filmFirst != film.filmFirst || frames->filmLast != film.filmLast)
            return fail(error, paths[i],
                        "is no part of the same frames " + std::to_string(film.filmFirst) + " to " +
                            std::to_string(film.filmLast));
        if (frames->run != film.run)
            return fail(error, paths[i], "is a part of another run than \"" + paths[first - said.begin()] + "\"");
        if (frames->first > next)
            return fail(error, paths[i], gapText(next, frames->first - 1) + " before it: one is missing");
        if (frames->first < next)
            return fail(error, paths[i], "holds frames that an earlier segment holds");
        // The packets counted are compared with the range, both ends included: 50 to 99 must be 50
        // frames.
        if (read[i].frames != frames->last - frames->first + 1)
            return fail(error, paths[i],
                        "holds " + std::to_string(read[i].frames) + " frames, not the " +
                            std::to_string(frames->last - frames->first + 1) + " it says");
        next = frames->last + 1;
    }
    return next > film.filmLast ||
        fail(error, paths.back(), gapText(next, film.filmLast) + " after it: one is missing");
}

// The film being written: its file (under a temporary name) and stream.
struct JoinedFilm {
    Output format;
    AVStream* stream = nullptr;
    AVRational rate{};
    // Video packets taken for the film so far, over all segments; the decoding times and each
    // segment's offset come from it.
    std::int64_t framesBefore = 0;
    // The largest decoding lead of any segment: the joined film's decoding
    // times are one frame apart, this far ahead of the showing times.
    std::int64_t decodeLead = 0;
};

bool startFilm(const std::string& film, const ReplacingFile& part, const std::string& firstSegment, JoinedFilm& out,
               std::string& error)
{
    Input input;
    int index = 0;
    if (!openSegment(firstSegment, input, index, error))
        return false;
    const AVStream* from = input->streams[index];
    AVFormatContext* format = nullptr;
    // The kind of film follows from its final name, not from the temporary one that is opened
    // below.
    avformat_alloc_output_context2(&format, nullptr, nullptr, film.c_str());
    if (!format)
        return fail(error, film, "FFmpeg knows no kind of film by this name");
    out.format.reset(format);
    if (avformat_query_codec(format->oformat, from->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        return fail(error, film, std::string(avcodec_get_name(from->codecpar->codec_id)) + " cannot go into it");
    out.stream = avformat_new_stream(format, nullptr);
    if (!out.stream || avcodec_parameters_copy(out.stream->codecpar, from->codecpar) < 0)
        return fail(error, film, "out of memory");
    // The tag belongs to the segment's container and may be wrong in this one; 0 lets the muxer
    // choose its own.
    out.stream->codecpar->codec_tag = 0;
    // A suggestion that the muxer may change when it writes the header, so copySegment reads the
    // unit back from the stream.
    out.stream->time_base = from->time_base;
    out.rate = frameRate(from);
    out.stream->avg_frame_rate = out.rate;
    int r = avio_open(&format->pb, ("file:" + part.temporaryName()).c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail(error, film, "cannot be created: " + avError(r));
    r = avformat_write_header(format, nullptr);
    if (r < 0)
        return fail(error, film, "cannot be started: " + avError(r));
    return true;
}

// The segment's packets after those of the segments before it.
bool copySegment(const std::string& path, JoinedFilm& out, std::string& error)
{
    Input input;
    int index = 0;
    if (!openSegment(path, input, index, error))
        return false;
    const AVStream* from = input->streams[index];
    const AVRational time = out.stream->time_base;
    // Fixed before the loop moves framesBefore on: after 50 frames at 25 frames/s the segment
    // starts 2 s in, or 25600 in units of 1/12800 s.
    const std::int64_t offset = av_rescale_q(out.framesBefore, av_inv_q(out.rate), time);
    Packet packet(av_packet_alloc());
    int r = 0;
    while ((r = av_read_frame(input.get(), packet.get())) >= 0) {
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        // The segment's own start is taken off first, so that one whose times do not begin at 0
        // leaves no gap.
        packet->pts = av_rescale_q(packet->pts - startTime(from), from->time_base, time) + offset;
        // Decoding times are counted rather than copied, so that they keep rising across the seam
        // between segments. With a lead of 40 ms at 25 frames/s the first packets get -40, 0 and
        // 40 ms, none later than its showing.
        packet->dts = av_rescale_q(out.framesBefore, av_inv_q(out.rate), time) -
            av_rescale_q(out.decodeLead, AV_TIME_BASE_Q, time);
        packet->duration = av_rescale_q(packet->duration, from->time_base, time);
        packet->stream_index = out.stream->index;
        // The byte position was that in the segment and means nothing in the new file.
        packet->pos = -1;
        ++out.framesBefore;
        // Takes over the packet's data and leaves it blank, so no unref is needed before the next
        // read.
        r = av_interleaved_write_frame(out.format.get(), packet.get());
        if (r < 0)
            return fail(error, path, "cannot be copied: " + avError(r));
    }
    return r == AVERROR_EOF || fail(error, path, "cannot be read to its end: " + avError(r));
}

bool finishFilm(const std::string& film, JoinedFilm& out, std::string& error)
{
    int r = av_write_trailer(out.format.get());
    // A buffered write can fail without the trailer call noticing; the file's own error state
    // tells.
    if (r >= 0 && out.format->pb->error < 0)
        r = out.format->pb->error;
    // Closed here rather than by OutputCloser, because closing writes the last bytes and its
    // result has to be checked.
    const int closed = avio_closep(&out.format->pb);
    if (r >= 0)
        r = closed;
    return r >= 0 || fail(error, film, "not finished: " + avError(r));
}

}  // namespace

namespace {

// The film must not be written over one of the segments it is made of.
bool outsideSegments(const std::string& film, const std::vector<std::string>& segments, std::string& error)
{
    struct stat out {};
    // A film that does not exist yet cannot be one of the segments.
    if (::stat(film.c_str(), &out) != 0)
        return true;
    for (const std::string& path : segments) {
        struct stat in {};
        // Device and inode are compared instead of names, so that a link or another spelling of
        // the path is recognised as well.
        if (::stat(path.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return fail(error, film, "is one of the segments to join");
    }
    return true;
}

}  // namespace

bool joinFilms(const std::string& film, const std::vector<std::string>& segments, int& frames, std::string& error)
{
    std::vector<FilmSegment> read;
    // All checks come before the temporary file is made, so that a refused join creates nothing
    // and leaves `frames` untouched.
    if (!outsideSegments(film, segments, error) || !checkSegments(segments, read, error) ||
        !checkCoverage(segments, read, error))
        return false;
    ReplacingFile part(film);
    if (!part.create(error))
        return false;
    ::close(part.fd());
    part.released();
    JoinedFilm out;
    // The lead has to be the largest of all segments before the first packet is written, as it
    // shifts the whole film's decoding times alike.
    for (const FilmSegment& segment : read)
        out.decodeLead = std::max(out.decodeLead, segment.decodeLead);
    bool joined = startFilm(film, part, segments.front(), out, error);
    for (std::size_t i = 0; joined && i < segments.size(); ++i)
        joined = copySegment(segments[i], out, error);
    // Set even when copying stopped early; it then tells how far the join came.
    frames = static_cast<int>(out.framesBefore);
    joined = joined && finishFilm(film, out, error);
    // Closes the file after a failure too, before `part` is put in place or given up.
    out.format.reset();
    return joined && part.commit(error);
}
