/*
 * Turns particles into lines of text in one fixed buffer and hands it to the sink when the next
 * piece might not fit. The line writers store through a raw pointer without checks, so makeRoom
 * must come before them, and the end they return becomes the new `used`. Text still in the buffer
 * reaches the sink only through flush(), so the caller must call it after the last frame.
 */
#include "FrameWriter.h"

#include "EulerAngles.h"
#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kBufferSize = 8u << 20;
// Thirteen numbers of at most 24 bytes each, their blanks and the newline;
// a dump's atom line has an id besides.
constexpr std::size_t kLineRoom = 14 * 25 + 1;

char* writeVec(char* out, const Vec3d& v)
{
    out = writeNumber(out, v.x);
    *out++ = ' ';
    out = writeNumber(out, v.y);
    *out++ = ' ';
    return writeNumber(out, v.z);
}

}  // namespace

FrameWriter::FrameWriter(Sink& out, int columnCount, bool dumpFormat)
    : sink(out), columns(columnCount), dump(dumpFormat), buffer(kBufferSize)
{
}

bool FrameWriter::writeLine(const std::string& text)
{
    if (!makeRoom(text.size() + 1))
        return false;
    std::memcpy(buffer.data() + used, text.data(), text.size());
    used += text.size();
    buffer[used++] = '\n';
    return true;
}

bool FrameWriter::writeFrame(long long step, double time, const std::vector<Particle>& particles)
{
    if (!makeRoom(kLineRoom))
        return false;
    if (dump && !writeDumpHeader(step, particles))
        return false;
    if (!dump) {
        char* out = buffer.data() + used;
        *out++ = '*';
        *out++ = ' ';
        out = writeShortest(out, time);
        *out++ = '\n';
        used = out - buffer.data();
    }
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // Reserving a whole line first lets the writers below skip checks. The pointer is taken
        // afterwards because a flush moves `used` back to 0.
        if (!makeRoom(kLineRoom))
            return false;
        char* out = buffer.data() + used;
        used = (dump ? writeAtom(out, i + 1, particles[i]) : writeParticle(out, particles[i])) - buffer.data();
    }
    return true;
}

// The box is the one the particles fill.
bool FrameWriter::writeDumpHeader(long long step, const std::vector<Particle>& particles)
{
    // Starting from the first particle keeps the origin out of the box unless particles reach it;
    // with no particles the box is all zeros.
    Vec3d low = particles.empty() ? Vec3d{} : particles[0].position, high = low;
    for (const Particle& p : particles) {
        low = {std::min(low.x, p.position.x), std::min(low.y, p.position.y), std::min(low.z, p.position.z)};
        high = {std::max(high.x, p.position.x), std::max(high.y, p.position.y), std::max(high.z, p.position.z)};
    }
    std::string box;
    for (auto [a, b] : {std::pair{low.x, high.x}, std::pair{low.y, high.y}, std::pair{low.z, high.z}}) {
        char numbers[64];
        char* end = writeNumber(numbers, a);
        *end++ = ' ';
        end = writeNumber(end, b);
        box += std::string(numbers, end) + "\n";
    }
    // The last line has no newline here because writeLine adds it.
    return writeLine("ITEM: TIMESTEP\n" + std::to_string(step) + "\nITEM: NUMBER OF ATOMS\n" +
                     std::to_string(particles.size()) + "\nITEM: BOX BOUNDS pp pp pp\n" + box +
                     "ITEM: ATOMS id x y z quatw quati quatj quatk vx vy vz omegax omegay omegaz");
}

char* FrameWriter::writeAtom(char* out, std::size_t id, const Particle& p) const
{
    out = std::to_chars(out, out + 24, id).ptr;
    *out++ = ' ';
    out = writeVec(out, p.position);
    *out++ = ' ';
    out = writeNumber(out, p.orientation.w);
    *out++ = ' ';
    out = writeVec(out, {p.orientation.x, p.orientation.y, p.orientation.z});
    *out++ = ' ';
    out = writeVec(out, p.velocity);
    *out++ = ' ';
    // R v: the body's spin in the world frame.
    const Quat inverse{p.orientation.w, -p.orientation.x, -p.orientation.y, -p.orientation.z};
    // toBody applies the inverse of the rotation it is given, so the conjugate makes it turn body
    // to world.
    out = writeVec(out, toBody(inverse, p.bodySpin));
    *out++ = '\n';
    return out;
}

char* FrameWriter::writeParticle(char* out, const Particle& p) const
{
    out = writeVec(out, p.position);
    *out++ = ' ';
    // Position, velocity and spin take nine columns; the quaternion adds four, the angles three.
    // Spin stays in the body frame here, unlike in writeAtom.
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
    // With 8388300 of the 8388608 bytes used, 308 are left, so a request for 351 flushes first.
    return buffer.size() - used >= bytes || flush();
}

bool FrameWriter::flush()
{
    bool ok = sink.write(buffer.data(), used);
    // Reset even after a failed write, so the same block is not sent twice.
    used = 0;
    return ok;
}
