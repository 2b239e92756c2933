/*
 * Holds one loaded run and decides, for a given frame, which particles are drawn and which are
 * opaque. A loader empties the run, then installs or grows its particles, and readers go by atomic
 * counts that are stored after the particles are in place. Marks, bounds and options feed
 * classifyParticles, whose two flag arrays isDrawn and isOpaque read back. The setters for these
 * clear frameCacheValid, and a new one must do the same. The other methods report on the run,
 * translate ids and write a frame as text.
 */
#include "data/ParticleSystem.h"

#include "data/DataMaxima.h"
#include "data/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

std::atomic<bool> frameCacheValid{false};
bool drawRotVectors = false;
ParticleSystem* g_particleSystem = nullptr;

namespace {
constexpr int kOptionCount = 16;

// Number 12 is in range but names no display option, so reading it gives 0 and setting it stores
// nothing.
bool isOptionNumber(int n)
{
    return n >= 0 && n < kOptionCount && n != 12;
}
}  // namespace

ParticleSystem::ParticleSystem(DataLock& lock)
    : dataLock_(lock), staticStore_(FrameStore::create(1)),
      staticObject_(std::make_unique<ParticleRecord>(staticStore_.get(), 0.005591f, 0))
{
    options_[kUseTextures] = 1;
    options_[kDrawParticles] = 1;
    staticObject_->setMarkState(kHidden);
}

ParticleSystem::~ParticleSystem()
{
    // A store another load has replaced is gone already.
    if (frameStore_ && frameStore_ == g_frameStore)
        frameStore_->stopReadingAhead();
}

void ParticleSystem::installParticles(ParticleRecords records, FrameStore* store)
{
    frameStore_ = store;
    std::size_t n = records.size();
    particles_ = std::move(records);
    frameCount_.store(n > 0 ? particles_[0].frames() : 0, std::memory_order_release);
    drawFlags_.assign(n, 1);
    opaqueFlags_.assign(n, 1);
    scratch_.assign(n, 0);
    // Stored last, so that a reader who loads this count finds the records and flags already in
    // place.
    particleCount_.store(static_cast<int>(n), std::memory_order_release);
    frameCacheValid = false;
}

void ParticleSystem::reset()
{
    // The count falls to -1 before the records go, so index checks against particleCount() already
    // fail. Options, bounds and the colour scheme are kept for the next run.
    particleCount_.store(-1, std::memory_order_release);
    frameCount_.store(0, std::memory_order_release);
    particles_ = ParticleRecords();
    frameTimes_.clear();
    particleSpacing_.store(0, std::memory_order_release);
    leastPresent_.store(-1, std::memory_order_release);
    mostPresent_.store(-1, std::memory_order_release);
    setMissingQuantities("");
    radiiGiven_.store(false, std::memory_order_release);
    idsGiven_.store(false, std::memory_order_release);
    frameTimeUnit_.store(FrameTimeUnit::File, std::memory_order_release);
    colorMapLoaded = false;
    surfaceMapLoaded = false;
    frameCacheValid = false;
}

double ParticleSystem::frameTime(int k) const
{
    if (k < 0 || static_cast<std::size_t>(k) >= frameTimes_.size())
        return 0.0;
    return frameTimes_[static_cast<std::size_t>(k)];
}

double ParticleSystem::frameStep(int k) const
{
    const double seconds = secondsPerStep_.load(std::memory_order_acquire);
    // With 0.1 seconds per step, a time of 0.3 divides to just under 3, and rounding gives step 3.
    // Without a positive step size the time itself is returned.
    if (frameTimeUnit() == FrameTimeUnit::Second && seconds > 0)
        return std::round(frameTime(k) / seconds);
    return frameTime(k);
}

bool ParticleSystem::present(int i, int frame) const
{
    return i >= 0 && i < particleCount() && frameStore_ && frameStore_->present(i, frame);
}

// Records are made anew only when their room runs out, and then with twice
// the room, as the frame store grows.
bool ParticleSystem::growParticles(int n, float radius)
{
    const int old = std::max(particleCount(), 0);
    if (n <= old)
        return true;
    // The store grows first, since new records are made on it. On failure here or below the
    // particle count is still the old one.
    if (!frameStore_ || !frameStore_->grow(n))
        return false;
    const int frames = frameCount();
    if (!particles_.append(frameStore_, n, radius)) {
        // With 100 particles, growing to 101 makes room for 200, and growing to 500 makes room for
        // 500.
        ParticleRecords grown(frameStore_, n, radius, std::max(n, 2 * old));
        if (grown.size() != static_cast<std::size_t>(n))
            return false;
        for (int i = 0; i < old; ++i)
            copyRecordState(particles_[static_cast<std::size_t>(i)], grown[static_cast<std::size_t>(i)]);
        particles_ = std::move(grown);
    }
    // Newcomers take on the run's frame count, so that they have as many frames as the older
    // particles.
    for (int i = old; i < n; ++i)
        particles_[static_cast<std::size_t>(i)].frameCount.store(frames, std::memory_order_release);
    drawFlags_.resize(static_cast<std::size_t>(n), 1);
    opaqueFlags_.resize(static_cast<std::size_t>(n), 1);
    scratch_.resize(static_cast<std::size_t>(n), 0);
    particleCount_.store(n, std::memory_order_release);
    frameCacheValid = false;
    return true;
}

// -1 stands for nothing noted, so the first count sets both ends, even a count of 0. Counts 5, 8
// and 3 leave 3 and 8.
void ParticleSystem::notePresentCount(int count)
{
    int least = leastPresent();
    if (least < 0 || count < least)
        leastPresent_.store(count, std::memory_order_release);
    if (count > mostPresent())
        mostPresent_.store(count, std::memory_order_release);
}

void ParticleSystem::setParticleSpacing(double spacing)
{
    particleSpacing_.store(spacing, std::memory_order_release);
    frameCacheValid = false;
}

void ParticleSystem::setMarkState(int i, int state)
{
    if (i >= 0 && i < particleCount())
        particles_[static_cast<std::size_t>(i)].setMarkState(state);
    frameCacheValid = false;
}

bool ParticleSystem::isDrawn(int i) const
{
    // The count is checked as well as the array, because reset leaves the flags at their old
    // length.
    return i >= 0 && static_cast<std::size_t>(i) < drawFlags_.size() && i < particleCount() &&
        drawFlags_[static_cast<std::size_t>(i)] != 0;
}

bool ParticleSystem::isOpaque(int i) const
{
    return i >= 0 && static_cast<std::size_t>(i) < opaqueFlags_.size() && i < particleCount() &&
        opaqueFlags_[static_cast<std::size_t>(i)] != 0;
}

void ParticleSystem::clearMarks()
{
    for (ParticleRecord& p : particles_)
        p.markState = kUnmarked;
    frameCacheValid = false;
}

void ParticleSystem::invertMarks()
{
    // A hidden particle ends up unmarked, not marked, since only unmarked ones become marked.
    for (ParticleRecord& p : particles_)
        p.markState = p.markState == kUnmarked ? kMarked : kUnmarked;
    frameCacheValid = false;
}

int ParticleSystem::getOption(int n) const
{
    if (n == kSphereShader)
        return shaderMode_ == 1;
    if (n == kSecondShader)
        return shaderMode_ == 2;
    return isOptionNumber(n) ? options_[n] : 0;
}

void ParticleSystem::setOption(int n, int value)
{
    frameCacheValid = false;
    // Both shader options share one mode: switching on either replaces the other, and storing 0
    // through either number leaves both off.
    if (n == kSphereShader) {
        shaderMode_ = value ? 1 : 0;
    } else if (n == kSecondShader) {
        shaderMode_ = value ? 2 : 0;
    } else if (isOptionNumber(n)) {
        options_[n] = static_cast<std::uint8_t>(value);
        if (n == kDrawRotVectors)
            drawRotVectors = value != 0;
    }
}

void ParticleSystem::setColorScheme(int scheme)
{
    colorScheme_ = scheme;
    frameCacheValid = false;
}

void ParticleSystem::setBound(int k, double value)
{
    if (k < 0 || k >= 6)
        return;
    bounds_[k] = value;
    frameCacheValid = false;
}

void ParticleSystem::setBounds(int axis, double min, double max)
{
    if (axis < 0 || axis > 2)
        return;
    setBound(2 * axis, min);
    setBound(2 * axis + 1, max);
    setOption(kBoundX + axis, 1);
}

void ParticleSystem::classifyParticles(int frame)
{
    int n = particleCount();
    if (n <= 0 || !frameStore_)
        return;
    const FrameArrays arrays = frameStore_->arrays(frame);
    const Vec3* pos = arrays.positions;
    const std::uint8_t* presence = arrays.present;
    bool anyBound = options_[kBoundX] || options_[kBoundY] || options_[kBoundZ];
    bool transparent = options_[kTransparency] != 0;
    bool boundedTransparent = options_[kBoundedTransparent] != 0;
    for (int i = 0; i < n; ++i) {
        const Vec3& p = pos[i];
        bool out = false;
        if (anyBound) {
            auto outside = [&](int axis, float v) {
                // The axis number doubles as the number of its bound option. A value on a bound is
                // inside, and so is one that is not a number, as both comparisons fail.
                return options_[axis] && (v < bounds_[2 * axis] || v > bounds_[2 * axis + 1]);
            };
            out = outside(0, p.x) || outside(1, p.y) || outside(2, p.z);
        }
        // With x bounded to 0..2, a particle at x = 3 is out and normally not drawn. With
        // transparency and its bounded form both on, it is drawn, and if unmarked and allowed to
        // it comes out translucent below, while one at x = 1 stays opaque.
        std::uint8_t drawn = !out || (transparent && boundedTransparent);
        const ParticleRecord& r = particles_[static_cast<std::size_t>(i)];
        if (r.markState == kMarked)
            drawn = 1;
        else if (r.markState == kHidden)
            drawn = 0;
        // Comes after the marks, so that even a marked particle is not drawn in a frame it is
        // absent from. Without a presence array every particle counts as present.
        if (presence && !presence[i])
            drawn = 0;
        drawFlags_[static_cast<std::size_t>(i)] = drawn;
        // A marked particle stays opaque whatever the options say. With the bounded form off,
        // position does not matter here.
        bool translucent =
            transparent && r.markState == kUnmarked && r.allowTransparency && (!boundedTransparent || out);
        opaqueFlags_[static_cast<std::size_t>(i)] = translucent ? 0 : 1;
    }
}

void ParticleSystem::setMissingQuantities(std::string text)
{
    std::lock_guard hold(missingMutex_);
    missingQuantities_ = std::move(text);
}

std::string ParticleSystem::buildDataReport() const
{
    char buf[256];
    std::string text;
    std::snprintf(buf, sizeof buf, "%d particles\n", particleCount());
    text += buf;
    std::snprintf(buf, sizeof buf, "%d frames\n", frameCount());
    text += buf;
    // Only runs whose particles come and go note their counts; the report
    // is read while a load runs, so it reads nothing the loader replaces.
    if (leastPresent() >= 0) {
        std::snprintf(buf, sizeof buf, "%d to %d particles present in a frame\n", leastPresent(), mostPresent());
        text += buf;
    }
    std::string missing;
    {
        std::lock_guard hold(missingMutex_);
        missing = missingQuantities_;
    }
    if (!missing.empty())
        text += "Not in the file: " + missing + "\n";
    // Significant digits: a millimetre run's maxima would read 000 in a
    // fixed format.
    text += "Max position: " + significant(dataMaxPosition.load()) + "\n";
    text += "Max trans. velocity mag: " + significant(dataMaxVelocity.load()) + "\n";
    text += "Max rot. velocity mag: " + significant(dataMaxRotVelocity.load()) + "\n";
    if (vectorField.frameCount() > 0) {
        std::snprintf(buf, sizeof buf, "%d frames of vector data loaded.", vectorField.frameCount());
        text += buf;
    }
    return text;
}

std::int64_t ParticleSystem::particleId(int i) const
{
    return idsGiven() && i >= 0 && i < particleCount() ? record(i).id : i;
}

int ParticleSystem::particleOfId(std::int64_t id) const
{
    const int n = particleCount();
    if (!idsGiven())
        return id >= 0 && id < n ? static_cast<int>(id) : -1;
    // A linear search, so its cost grows with the run; if an id occurs twice, the lower index
    // wins.
    for (int i = 0; i < n; ++i)
        if (record(i).id == id)
            return i;
    return -1;
}

void ParticleSystem::autoSetVectors(VectorSettings& vectors, double size) const
{
    double v = dataMaxVelocity.load();
    double r = dataMaxRotVelocity.load();
    double f = dataMaxFieldVector.load();
    // An extent of 2 and a top speed of 4 give a factor of 0.05, so the fastest arrow is 0.2 long.
    // A maximum of 0 leaves the old settings, as it cannot be divided by.
    if (size > 0 && v > 0) {
        vectors.maxVelocity = v;
        vectors.transVelocityLength = static_cast<float>(size / 10 / v);
    }
    if (r > 0) {
        vectors.maxRVelocity = r;
        vectors.rotVelocityLength = static_cast<float>(size / 10 / r);
    }
    frameCacheValid = false;
    if (f > 0 && size > 0) {
        vectors.maxFieldVector = f;
        vectors.fieldVelocityLength = static_cast<float>(size / 10 / f);
    }
}

void ParticleSystem::writeFrameText(int frame, std::ostream& out) const
{
    if (frame < 0 || frame >= frameCount())
        return;
    out << "*\t" << frameTime(frame) << '\n';
    FrameArrays a = frameStore_->arrays(frame);
    int n = particleCount();
    for (int i = 0; i < n; ++i) {
        // Absent particles get no row, so a row's place in the output need not be the particle's
        // index.
        if (a.present && !a.present[i])
            continue;
        const Vec3& p = a.positions[i];
        const float* o = a.orientations + 4 * i;
        // The orientation is an angle in degrees followed by an axis, and is written as a
        // quaternion, which needs half the angle in radians. 90 degrees gives h = pi/4, so w and s
        // are both about 0.707.
        double h = o[0] / 180.0 * std::numbers::pi / 2.0;
        float s = static_cast<float>(std::sin(h));
        float w = static_cast<float>(std::cos(h));
        const Vec3& v = a.velocities[i];
        const Vec3& av = a.angularVelocities[i];
        out << p.x << ' ' << p.y << ' ' << p.z << ' ' << w << ' ' << o[1] * s << ' ' << o[2] * s << ' ' << o[3] * s
            << ' ' << v.x << ' ' << v.y << ' ' << v.z << ' ' << av.x << ' ' << av.y << ' ' << av.z << '\n';
    }
}
