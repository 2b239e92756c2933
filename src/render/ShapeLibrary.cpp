/*
 * Turns particle types into blocks of five lists, one per quality, and hands their properties to
 * the particle records. buildType loads the element files, compiles the lists through the backend
 * and stores a row with the range of particles it covers; assignToParticles later copies those
 * rows into the records, so types must be built first. The geometry behind each list is kept as
 * well, for callers that draw without lists. Clearing the ranges starts a new assignment but frees
 * no lists; those go with the library.
 */
#include "render/ShapeLibrary.h"

#include "data/ParticleSystem.h"
#include "render/Tessellation.h"
#include "render/TypeGeometry.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace {

constexpr int kListsPerType = 5;
// Radius of a type with no sphere or cap: the radius the data reader gives
// its particles.
constexpr double kDefaultTypeRadius = 0.005591;
constexpr int kMaxQualityOffset = 2;

// What a particle takes from its type.
struct Row {
    // Here -1 means no lists, and a colour whose x is -1 means the type sets none.
    int lists = -1;
    bool transparent = true;
    float radius = float(kDefaultTypeRadius);
    Vec3 colour{-1, -1, -1};
    bool sphereLike = true;
};

// The rows of particles [first, end). Held per type rather than per particle,
// so that a huge count in a descriptor costs nothing.
struct TypeRange {
    long long first;
    long long end;
    Row row;
};

// Later elements win: a sphere of 0.01 followed by a cap of 0.02 gives radius 0.02. The type stays
// sphereLike only while it holds nothing but colours and spheres at the origin.
Row describeType(const std::vector<ShapeElement>& elements)
{
    using Kind = ShapeElement::Kind;
    Row row;
    for (const ShapeElement& e : elements) {
        bool placed = e.position[0] != 0 || e.position[1] != 0 || e.position[2] != 0;
        if ((e.kind != Kind::Sphere && e.kind != Kind::Colour) || placed)
            row.sphereLike = false;
        if (e.kind == Kind::Sphere || e.kind == Kind::Cap)
            row.radius = float(e.params[0]);
        if (e.kind == Kind::Colour)
            row.colour = {float(e.params[0]), float(e.params[1]), float(e.params[2])};
    }
    return row;
}

void applyRow(const Row& row, ParticleRecord& record)
{
    record.setShapeLists(row.lists);
    record.radius = row.radius;
    record.allowTransparency = row.transparent;
    if (row.colour.x != -1)
        record.setPatternColor(row.colour.x, row.colour.y, row.colour.z);
    else
        record.hasPatternColor = false;
    record.sphereLike = row.sphereLike;
}

}  // namespace

struct ShapeLibrary::Impl {
    explicit Impl(ShapeListBackend* given)
        : ownBackend(given ? nullptr : std::make_unique<CountingListBackend>()),
          backend(given ? given : ownBackend.get())
    {
    }

    // Reserves five lists and compiles each from what `emit(q, sink)` draws.
    template <class Emit>
    int makeLists(Emit emit)
    {
        int base = backend->reserveLists(kListsPerType);
        // Names of 0 or below count as failure, and nothing is stored or compiled then.
        if (base <= 0)
            return -1;
        for (int q = 0; q < kListsPerType; ++q) {
            RetainedGeometry& g = geometries[base + q];
            g.clear();
            emit(q, g);
            // While the unit spheres themselves are being built, unitSpheres is still -1 here.
            backend->compileList(base + q, g, unitSpheres);
        }
        return base;
    }

    long long rowCount() const
    {
        long long rows = 0;
        for (const TypeRange& r : ranges)
            rows = std::max(rows, r.end);
        return rows;
    }

    // The row of particle i: the type built last among those covering it.
    const Row* rowAt(long long i) const
    {
        // Searched backwards so that overlaps resolve as in assignToParticles, where later ranges
        // overwrite earlier ones.
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
            if (r->first <= i && i < r->end)
                return &r->row;
        return nullptr;
    }

    std::unique_ptr<CountingListBackend> ownBackend;
    ShapeListBackend* backend;
    int unitSpheres = -1;
    std::vector<TypeRange> ranges;
    std::vector<int> typeLists;
    std::map<int, RetainedGeometry> geometries;
    int staticLists = -1;
    Vec3 staticColour{-1, -1, -1};
    std::string baseFolder;
};

int radiusSphereLists = 0;

ShapeLibrary::ShapeLibrary(ShapeListBackend* backend) : impl_(std::make_unique<Impl>(backend))
{
    // Without a current context the library still exists, but unitSpheres stays -1.
    if (!impl_->backend->makeCurrent())
        return;
    const float origin[3] = {0, 0, 0};
    impl_->unitSpheres =
        impl_->makeLists([&](int level, GeometrySink& sink) { tessellateSphere(sink, origin, 1.0, level); });
    if (impl_->unitSpheres > 0)
        radiusSphereLists = impl_->unitSpheres;
}

ShapeLibrary::~ShapeLibrary()
{
    Impl& d = *impl_;
    if (!d.backend->makeCurrent())
        return;
    for (int base : d.typeLists)
        d.backend->deleteLists(base, kListsPerType);
    if (d.unitSpheres > 0)
        d.backend->deleteLists(d.unitSpheres, kListsPerType);
    // A library made later may have put its own lists here, so the global is reset only if it
    // still names these.
    if (radiusSphereLists == d.unitSpheres)
        radiusSphereLists = 0;
}

void ShapeLibrary::beginDescriptor(const std::string& folder)
{
    clearParticleTables();
    setBaseFolder(folder);
}

int ShapeLibrary::buildType(const ParticleType& type)
{
    Impl& d = *impl_;
    if (!d.backend->makeCurrent())
        return -1;
    if (type.elements.empty())
        return -1;
    // Only the upper side is cut here: an offset of 5 becomes 2, while -1 at quality 0 gives -1
    // and is raised to 0 by the clamp below.
    int offset = std::min(type.qualityOffset, kMaxQualityOffset);
    // Loaded once, ahead of the five passes that share the result.
    std::vector<ElementFile> files = loadElementFiles(type.elements, d.baseFolder);
    int base = d.makeLists([&](int q, GeometrySink& sink) {
        // A negative offset cannot go below the coarsest level.
        int level = std::clamp(q + offset, 0, kTessellationLevels - 1);
        emitTypeList(sink, type.elements, files, level, type.inverted, type.textureMode);
    });
    if (base < 0)
        return -1;
    // Recorded for every type built, even one that covers no particles, so that the destructor can
    // delete its lists.
    d.typeLists.push_back(base);
    Row row = describeType(type.elements);
    row.lists = base;
    row.transparent = type.transparent;
    // A first of -1 marks the static object, which gets no particle range; the last one built
    // replaces the earlier.
    if (type.first == -1) {
        d.staticLists = base;
        d.staticColour = row.colour;
    } else if (type.count > 0) {
        // Widened before adding so that a large first plus count cannot overflow int. First 10
        // with count 5 gives end 15 and covers 10 to 14.
        d.ranges.push_back({type.first, static_cast<long long>(type.first) + type.count, row});
    }
    return base;
}

void ShapeLibrary::assignToParticles(ParticleSystem& system) const
{
    const Impl& d = *impl_;
    long long n = system.particleCount();
    long long rows = d.rowCount();
    if (n <= 0 || rows <= 0)
        return;
    // Clipped to the particles that exist, so a huge count costs no extra steps. Particles in a
    // gap between ranges keep their values.
    for (const TypeRange& r : d.ranges)
        for (long long i = std::max(r.first, 0LL); i < std::min(r.end, n); ++i)
            applyRow(r.row, system.record(int(i)));
    // Never null: rows is the largest end, and only ranges with a positive count are stored, so
    // the range ending there contains rows - 1. With 5 rows and 8 particles, particles 5 to 7 take
    // the row of particle 4.
    const Row& last = *d.rowAt(rows - 1);
    for (long long i = rows; i < n; ++i)
        applyRow(last, system.record(int(i)));
}

void ShapeLibrary::clearParticleTables()
{
    // Compiled lists, their geometry and the static object stay, so list names already given to
    // particles remain valid.
    impl_->ranges.clear();
}

int ShapeLibrary::rows() const
{
    // Range ends are 64-bit and can exceed what int holds.
    return int(std::min<long long>(impl_->rowCount(), INT_MAX));
}

int ShapeLibrary::staticLists() const
{
    return impl_->staticLists;
}

bool ShapeLibrary::staticHasColor() const
{
    return impl_->staticColour.x != -1;
}

Vec3 ShapeLibrary::staticColor() const
{
    return impl_->staticColour;
}

int ShapeLibrary::unitSphereLists() const
{
    return impl_->unitSpheres;
}

const RetainedGeometry* ShapeLibrary::geometry(int name) const
{
    auto found = impl_->geometries.find(name);
    // Map nodes do not move, so the pointer survives later builds but not the library.
    return found == impl_->geometries.end() ? nullptr : &found->second;
}

void ShapeLibrary::setBaseFolder(const std::string& folder)
{
    impl_->baseFolder = folder;
}
