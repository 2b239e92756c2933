#include "FrameWriter.h"

#include "EulerAngles.h"
#include "NumberFormat.h"

#include <cstring>

namespace {

constexpr std::size_t kBufferSize = 8u << 20;
// Thirteen numbers of at most 24 bytes each, their blanks and the newline.
constexpr std::size_t kLineRoom = 13 * 25 + 1;

char* writeVec(char* out, const Vec3d& v)
{
    out = writeNumber(out, v.x);
    *out++ = ' ';
    out = writeNumber(out, v.y);
    *out++ = ' ';
    return writeNumber(out, v.z);
}

}  // namespace

FrameWriter::FrameWriter(Sink& out, int columnCount) : sink(out), columns(columnCount), buffer(kBufferSize) {}

bool FrameWriter::writeLine(const std::string& text)
{
    if (!makeRoom(text.size() + 1))
        return false;
    std::memcpy(buffer.data() + used, text.data(), text.size());
    used += text.size();
    buffer[used++] = '\n';
    return true;
}

bool FrameWriter::writeFrame(double time, const std::vector<Particle>& particles)
{
    if (!makeRoom(kLineRoom))
        return false;
    char* out = buffer.data() + used;
    *out++ = '*';
    *out++ = ' ';
    out = writeShortest(out, time);
    *out++ = '\n';
    used = out - buffer.data();
    for (const Particle& p : particles) {
        if (!makeRoom(kLineRoom))
            return false;
        used = writeParticle(buffer.data() + used, p) - buffer.data();
    }
    return true;
}

char* FrameWriter::writeParticle(char* out, const Particle& p) const
{
    out = writeVec(out, p.position);
    *out++ = ' ';
    if (columns == 13) {
        out = writeNumber(out, p.orientation.w);
        *out++ = ' ';
        out = writeVec(out, {p.orientation.x, p.orientation.y, p.orientation.z});
    } else {
        out = writeVec(out, eulerAngles(p.orientation));
    }
    *out++ = ' ';
    out = writeVec(out, p.velocity);
    *out++ = ' ';
    out = writeVec(out, p.bodySpin);
    *out++ = '\n';
    return out;
}

bool FrameWriter::makeRoom(std::size_t bytes)
{
    return buffer.size() - used >= bytes || flush();
}

bool FrameWriter::flush()
{
    bool ok = sink.write(buffer.data(), used);
    used = 0;
    return ok;
}
