/*
 * Finds which particles can be seen by drawing each one in a colour that encodes its index and
 * reading the pixels back. Both picking and visibility selection hold the data lock, classify the
 * frame as opaque, narrow the projection to a box or region, gather the candidates that may touch
 * it and draw them off screen. Gathering must come before drawing, since it empties the caches and
 * sets the cross size that drawing uses. Picking keeps the nearest depth of each particle seen,
 * while selection counts and marks particles by whether a pixel of theirs survived.
 */
#include <GL/glew.h>

#include "render/SelectionPass.h"

#include "data/AxisRotation.h"
#include "data/ParticleSystem.h"
#include "render/MarkerCrosses.h"
#include "render/RenderSettings.h"
#include "render/RetainedGeometry.h"
#include "render/ShapeLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>

namespace {

// Negative, so it cannot be mistaken for a real extent; gathering skips the plane test for it.
constexpr float kUnknownRadius = -1.0f;

double& at(GLMatrix& m, int row, int column)
{
    // GL matrices are stored column by column: row 3, column 1 is element 7.
    return m[column * 4 + row];
}

// The six planes of the clip volume of `m` (Gribb and Hartmann), each
// scaled to a unit normal so that distances are in world units.
std::array<std::array<double, 4>, 6> clipPlanes(GLMatrix m)
{
    std::array<std::array<double, 4>, 6> planes{};
    for (int k = 0; k < 3; ++k)
        for (int sign = 0; sign < 2; ++sign) {
            // Pairs of planes per axis: k = 0 fills planes 0 and 1 with the fourth row plus and
            // minus the first, which are left and right. A point is inside when all six results
            // are at least zero.
            auto& p = planes[2 * k + sign];
            for (int c = 0; c < 4; ++c)
                p[c] = at(m, 3, c) + (sign ? -1 : 1) * at(m, k, c);
            double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (double& v : p)
                    v /= len;
        }
    return planes;
}

// The extent of a list about its origin: its farthest vertex or sphere.
float extentOf(const RetainedGeometry& g)
{
    float r = 0;
    // A sphere reaches its centre's distance plus its scale: centre (3, 4, 0) with scale 2 gives 5
    // + 2 = 7. The absolute value keeps a negative scale from shrinking the extent.
    for (const RetainedGeometry::Call& c : g.calls()) {
        const float* v = c.v;
        if (c.op == RetainedGeometry::Op::Vertex)
            r = std::max(r, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        else if (c.op == RetainedGeometry::Op::UnitSphere)
            r = std::max(r, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + std::fabs(v[3]));
    }
    return r;
}

// What both passes draw with: only the geometry's coverage and depth count.
void solidState()
{
    // Blending, fog, dithering or smoothing would change the colour bytes, and a changed byte
    // reads back as the id of another particle.
    for (GLenum off : {GL_LIGHTING,
                       GL_TEXTURE_1D,
                       GL_TEXTURE_2D,
                       GL_TEXTURE_3D,
                       GL_TEXTURE_CUBE_MAP,
                       GL_BLEND,
                       GL_ALPHA_TEST,
                       GL_FOG,
                       GL_DITHER,
                       GL_POINT_SMOOTH,
                       GL_LINE_SMOOTH,
                       GL_POLYGON_SMOOTH,
                       GL_STENCIL_TEST,
                       GL_COLOR_LOGIC_OP,
                       GL_CULL_FACE,
                       GL_POINT_SPRITE,
                       GL_VERTEX_PROGRAM_POINT_SIZE,
                       GL_MULTISAMPLE,
                       GL_SAMPLE_ALPHA_TO_COVERAGE,
                       GL_POLYGON_OFFSET_FILL})
        glDisable(off);
    // Lists that switch texturing on inside still give the plain colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // The combiner passes the primary colour and alpha through unchanged; alpha matters too, as it
    // carries the id's top byte.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    if (GLEW_VERSION_2_0)
        glUseProgram(0);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glPointSize(renderSettings.pointSize);
    glLineWidth(renderSettings.lineWidth);
}

void loadMatrices(const GLMatrix& projection, const GLMatrix& modelView)
{
    // Loads replace the current matrices, so callers need a SavedState around them; the model-view
    // is left as the current mode.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView.data());
}

// Everything a pass changes, put back when it goes.
class SavedState {
public:
    SavedState()
    {
        // Frame buffer bindings and the current program are not part of the attribute stack, so
        // they are kept by hand.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        if (GLEW_VERSION_2_0)
            glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    }
    ~SavedState()
    {
        // Matrices go back first, because popping them changes the matrix mode, which the
        // attribute pop then restores.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
        if (GLEW_VERSION_2_0)
            glUseProgram(static_cast<GLuint>(program_));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
    }
    // A copy would pop the GL stacks a second time.
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    GLint draw_ = 0, read_ = 0, program_ = 0;
};

// Transparency is off for the passes, so bounds cull as in an opaque
// picture; the flags are those of the frame shown.
class OpaqueClassification {
public:
    OpaqueClassification(ParticleSystem& system, int frame) : system_(system)
    {
        // The option has to be off before the classification runs, and its old value is kept for
        // the destructor.
        transparency_ = system.getOption(kTransparency);
        system.setOption(kTransparency, 0);
        system.classifyParticles(frame);
    }
    ~OpaqueClassification()
    {
        system_.setOption(kTransparency, transparency_);
        // The flags left behind were worked out without transparency, so the cached frame is
        // marked invalid.
        frameCacheValid = false;
    }
    OpaqueClassification(const OpaqueClassification&) = delete;
    OpaqueClassification& operator=(const OpaqueClassification&) = delete;

private:
    ParticleSystem& system_;
    int transparency_ = 0;
};

// The index of a triangle corner in the mesh's vertices, shared with
// earlier corners at the same place.
class CornerIndex {
public:
    explicit CornerIndex(SelectionPass::SolidMesh& mesh) : mesh_(mesh) {}
    void add(const Vec3& v)
    {
        std::array<std::uint32_t, 3> key;
        // The key is the exact bit pattern of the three floats, so corners merge only when they
        // are identical; 0.0 and -0.0 stay apart. Vec3 must begin with its three floats for this
        // to hold.
        std::memcpy(key.data(), &v, sizeof key);
        // The offered index is the list's size before the corner is added. The fourth distinct
        // corner gets 3, and a repeat of it adds only another 3 to the triangles.
        auto [it, fresh] = index_.emplace(key, static_cast<std::uint32_t>(mesh_.vertices.size()));
        if (fresh)
            mesh_.vertices.push_back(v);
        mesh_.triangles.push_back(it->second);
    }

private:
    SelectionPass::SolidMesh& mesh_;
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> index_;
};

// Adds what `g` draws to `mesh`, moved by `offset` and scaled by `scale`;
// false when it calls a unit sphere the library does not hold.
bool flatten(const RetainedGeometry& g, const ShapeLibrary& library, const Vec3& offset, float scale,
             SelectionPass::SolidMesh& mesh, CornerIndex& corners)
{
    using Op = RetainedGeometry::Op;
    Primitive primitive = Primitive::Points;
    std::vector<Vec3> strip;
    for (const RetainedGeometry::Call& c : g.calls()) {
        switch (c.op) {
        case Op::Begin:
            // Vertices are collected until End, because how they join up depends on the whole run.
            primitive = static_cast<Primitive>(c.value);
            strip.clear();
            break;
        case Op::Vertex:
            strip.push_back({offset.x + scale * c.v[0], offset.y + scale * c.v[1], offset.z + scale * c.v[2]});
            break;
        case Op::End:
            switch (primitive) {
            case Primitive::Points: mesh.points.insert(mesh.points.end(), strip.begin(), strip.end()); break;
            case Primitive::Lines:
                // Clearing the lowest bit drops a last vertex without a partner: 5 vertices give
                // 4, two lines.
                mesh.lines.insert(mesh.lines.end(), strip.begin(), strip.begin() + (strip.size() & ~std::size_t(1)));
                break;
            case Primitive::Triangles:
                // Corners left over after the last full three are ignored: 8 vertices make 2
                // triangles.
                for (std::size_t k = 0; k + 2 < strip.size(); k += 3)
                    for (std::size_t j = 0; j < 3; ++j)
                        corners.add(strip[k + j]);
                break;
            case Primitive::TriangleStrip:
                // Every other triangle turned back, as GL turns them.
                for (std::size_t k = 2; k < strip.size(); ++k) {
                    // Vertices 0, 1, 2, 3 give the triangles 0 1 2 and 2 1 3, which face the same
                    // way.
                    bool odd = k % 2 != 0;
                    corners.add(strip[odd ? k - 1 : k - 2]);
                    corners.add(strip[odd ? k - 2 : k - 1]);
                    corners.add(strip[k]);
                }
                break;
            case Primitive::TriangleFan:
                // Each triangle shares the first vertex: 0, 1, 2, 3 give 0 1 2 and 0 2 3.
                for (std::size_t k = 2; k < strip.size(); ++k) {
                    corners.add(strip[0]);
                    corners.add(strip[k - 1]);
                    corners.add(strip[k]);
                }
                break;
            }
            strip.clear();
            break;
        case Op::UnitSphere: {
            // The list name is the first sphere list plus the recorded level.
            const RetainedGeometry* sphere = library.geometry(library.unitSphereLists() + c.value);
            // Returning false leaves the mesh partly filled, so the caller has to throw it away.
            if (!sphere || library.unitSphereLists() <= 0)
                return false;
            // Nested offsets and scales combine: a sphere of scale 0.5 inside a shape scaled by 2
            // is drawn at scale 1, its centre moved twice as far from the outer offset.
            const Vec3 centre{offset.x + scale * c.v[0], offset.y + scale * c.v[1], offset.z + scale * c.v[2]};
            if (!flatten(*sphere, library, centre, scale * c.v[3], mesh, corners))
                return false;
            break;
        }
        // Normals, texture coordinates and the two switches add no geometry, so they are dropped.
        default: break;
        }
    }
    return true;
}

// Vertices with their particle's id as colour, drawn a chunk at a time.
struct IdVertex {
    // The array pointers are set up from this layout, with the size of the struct as the stride.
    Vec3 position;
    std::uint32_t rgba;
};

// Gathers transformed meshes of many particles into shared arrays, so that they take few draw
// calls. Triangles are indexed, lines and points are plain vertex runs, and each vertex carries
// its particle's colour. The owner must flush once after the last add, or the final partial chunk
// is not drawn.
class IdBatch {
public:
    static constexpr std::size_t kChunk = 1 << 16;

    void add(const SelectionPass::SolidMesh& mesh, const double (&r)[3][3], const Vec3& p, std::uint32_t rgba)
    {
        // Mesh indices start at 0, so they are moved past the vertices already held: with 100 in
        // the batch, corner 3 becomes 103.
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        put(vertices_, mesh.vertices, r, p, rgba);
        for (std::uint32_t k : mesh.triangles)
            indices_.push_back(base + k);
        put(lines_, mesh.lines, r, p, rgba);
        put(points_, mesh.points, r, p, rgba);
        // Tested only after a whole mesh is in, so no triangle refers to a vertex of an earlier
        // chunk. A chunk can therefore exceed the limit by up to one mesh.
        if (vertices_.size() + lines_.size() + points_.size() > kChunk)
            flush();
    }

    void flush()
    {
        // Indices refer to vertices, so a filled index list also means enable has a first vertex
        // to point at.
        if (!indices_.empty()) {
            enable(vertices_);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
            disable();
        }
        vertices_.clear();
        indices_.clear();
        draw(lines_, GL_LINES);
        draw(points_, GL_POINTS);
    }

private:
    static void put(std::vector<IdVertex>& out, const std::vector<Vec3>& in, const double (&r)[3][3], const Vec3& p,
                    std::uint32_t rgba)
    {
        // Rotates about the particle's own origin first and then moves to its position, the same
        // order as in drawParticle.
        for (const Vec3& v : in)
            out.push_back({{static_cast<float>(p.x + r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z),
                            static_cast<float>(p.y + r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z),
                            static_cast<float>(p.z + r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z)},
                           rgba});
    }

    static void enable(const std::vector<IdVertex>& vertices)
    {
        // With a buffer bound, the pointers below would be taken as offsets into it instead of
        // memory addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // Takes the address of the first element, so the vector must not be empty and must not
        // grow before the draw call.
        glVertexPointer(3, GL_FLOAT, sizeof(IdVertex), &vertices[0].position);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(IdVertex), &vertices[0].rgba);
    }

    static void disable()
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    static void draw(std::vector<IdVertex>& vertices, GLenum mode)
    {
        if (vertices.empty())
            return;
        enable(vertices);
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
        disable();
        // Emptied after drawing, so the next flush does not draw the same vertices again.
        vertices.clear();
    }

    std::vector<IdVertex> vertices_, lines_, points_;
    std::vector<std::uint32_t> indices_;
};

// The id's four bytes in memory order red, green, blue, alpha.
std::uint32_t idColour(std::uint32_t id)
{
    std::uint32_t packed = 0;
    // Id 300 becomes the bytes 44, 1, 0, 0, since 300 = 256 + 44. Copying the bytes keeps red
    // first in memory on any byte order.
    const unsigned char bytes[4] = {static_cast<unsigned char>(id & 0xff), static_cast<unsigned char>((id >> 8) & 0xff),
                                    static_cast<unsigned char>((id >> 16) & 0xff),
                                    static_cast<unsigned char>(id >> 24)};
    std::memcpy(&packed, bytes, 4);
    return packed;
}

// glRotatef(angle, x, y, z); the identity about an axis of no length.
void rotationOf(const Orientation& o, double (&r)[3][3])
{
    double len = std::sqrt(double(o.x) * o.x + double(o.y) * o.y + double(o.z) * o.z);
    // Also catches an axis with infinite or undefined components, which could not be scaled to
    // unit length.
    if (len == 0 || !std::isfinite(len)) {
        axisRotation(0, 1, 0, 0, r);
        return;
    }
    // The angle is in degrees, as glRotatef takes it, while the rotation is built from radians and
    // a unit axis.
    axisRotation(o.angle * std::numbers::pi / 180, o.x / len, o.y / len, o.z / len, r);
}

// A dump's particle without a type, which the picture draws as a sphere of
// the radius its file gave.
bool drawnAsRadiusSphere(const ParticleSystem& system, const ParticleRecord& record)
{
    return system.radiiGiven() && radiusSphereLists > 0 && record.shapeLists == markerCrossLists;
}

// Whether the particle is a plain sphere of its record's radius.
bool drawnAsSphere(const ParticleSystem& system, const ParticleRecord& record)
{
    if (drawnAsRadiusSphere(system, record))
        return true;
    return record.sphereLike && record.shapeLists >= 0 && record.shapeLists != markerCrossLists;
}

// A particle drawn as a sphere of its radius coloured by its surface map.
bool drawnMapped(const ParticleSystem& system, const ParticleRecord& record, int frame)
{
    // The frame is checked against this particle's own maps before indexing, so a particle with
    // fewer maps than frames counts as unmapped in the later ones.
    return system.surfaceMapLoaded && frame >= 0 && static_cast<std::size_t>(frame) < record.surfaceMaps.size() &&
        record.surfaceMaps[static_cast<std::size_t>(frame)];
}

bool frameShown(const ParticleSystem& system, int frame)
{
    // Callers test this before touching positions or records, which need a stored frame and at
    // least one particle.
    return frame >= 0 && frame < system.frameCount() && system.particleCount() > 0 && system.frameStore();
}

}  // namespace

// Gives the distance from a particle's origin that its drawing may reach, or a negative value when
// that is not known. Extents are worked out once per list name and kept until the next gathering.
float SelectionPass::boundingRadius(const ParticleSystem& system, int index)
{
    const ParticleRecord& record = system.record(index);
    const int base = record.shapeLists;
    // A radius sphere may be smaller than the cross, so the larger of the two is taken and the
    // bound holds for either drawing.
    if (base == markerCrossLists && markerCrossLists > 0)
        return drawnAsRadiusSphere(system, record) ? std::max(record.radius, crossHalfLength_) : crossHalfLength_;
    if (!library_)
        return kUnknownRadius;
    // Each shape has one list per quality: first list 40 at quality 2 is list 42.
    const int name = base + geometryQuality;
    auto found = radii_.find(name);
    if (found != radii_.end())
        return found->second;
    const RetainedGeometry* g = library_->geometry(name);
    float r = g ? extentOf(*g) : kUnknownRadius;
    // An unknown extent is stored too, so a list the library does not hold is looked up only once.
    radii_.emplace(name, r);
    return r;
}

// The mesh stays owned by the cache, and the pointer holds until gatherCandidates empties it. Null
// means the shape could not be flattened and its display list has to be called; that answer is
// cached as well.
const SelectionPass::SolidMesh* SelectionPass::meshOf(int listName)
{
    auto found = meshes_.find(listName);
    if (found != meshes_.end())
        return found->second.get();
    std::unique_ptr<SolidMesh> mesh;
    const RetainedGeometry* g = library_ ? library_->geometry(listName) : nullptr;
    if (g) {
        mesh = std::make_unique<SolidMesh>();
        CornerIndex corners(*mesh);
        if (!flatten(*g, *library_, Vec3{0, 0, 0}, 1.0f, *mesh, corners))
            mesh.reset();
    }
    return meshes_.emplace(listName, std::move(mesh)).first->second.get();
}

void SelectionPass::gatherCandidates(ParticleSystem& system, int frame, const GLMatrix& toClip)
{
    // Leaves the candidates in ascending index order, which is also the order they are drawn in.
    candidates_.clear();
    // Lists are remade when a descriptor is applied; their extents with them.
    radii_.clear();
    meshes_.clear();
    // Set here for both the bounds below and the cross built in drawIds.
    crossHalfLength_ = markerCrossHalfLength(system.particleSpacing());
    const auto planes = clipPlanes(toClip);
    const Vec3* positions = system.frameStore()->arrays(frame).positions;
    const int n = system.particleCount();
    for (int i = 0; i < n; ++i) {
        const ParticleRecord& record = system.record(i);
        const bool mapped = drawnMapped(system, record, frame);
        // A particle with a surface map is drawn as a sphere, so it stays in even without a shape
        // list.
        if (!system.isDrawn(i) || (record.shapeLists < 0 && !mapped))
            continue;
        const float r = mapped ? record.radius : boundingRadius(system, i);
        const Vec3& p = positions[i];
        bool inside = true;
        // A particle is dropped only when its whole bounding sphere lies outside one plane. The
        // small margin absorbs rounding: at radius 2 the centre must be more than 2.002001
        // outside. Some particles near corners pass without touching the volume, which costs only
        // time.
        if (r >= 0)
            for (const auto& q : planes)
                if (q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3] < -r * 1.001 - 1e-6) {
                    inside = false;
                    break;
                }
        if (inside)
            candidates_.push_back(i);
    }
}

void SelectionPass::drawParticle(const ParticleSystem& system, int frame, int index) const
{
    const ParticleRecord& r = system.record(index);
    const Vec3 p = r.position(frame);
    const Orientation o = r.orientation(frame);
    // GL applies the last transform first, so the shape turns about its own origin before it is
    // moved.
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    glRotatef(o.angle, o.x, o.y, o.z);
    // Drawn in render mode: a list of mixed primitives is safe here.
    glCallList(static_cast<GLuint>(r.shapeLists + geometryQuality));
    glPopMatrix();
}

void SelectionPass::drawStatic(const ParticleSystem& system) const
{
    const ParticleRecord& s = system.staticObject();
    // The static object has a single list set and no position of its own here; it is drawn in
    // world coordinates.
    if (s.markState == kHidden || s.shapeLists < 0)
        return;
    glCallList(static_cast<GLuint>(s.shapeLists + geometryQuality));
    // Culling switched on inside the list must not carry over to the particles drawn next.
    glDisable(GL_CULL_FACE);
}

// Draws every candidate with its index + 1 as its colour (0: background and,
// when asked, the static object) into a frame buffer of width x height pixels through
// `projection`, and reads the colours back (and the depths, when asked).
bool SelectionPass::drawIds(const ParticleSystem& system, int frame, const GLMatrix& projection,
                            const GLMatrix& modelView, int width, int height, bool withStatic,
                            std::vector<std::uint32_t>& ids, std::vector<std::uint32_t>* depths)
{
    // The target is kept between calls and remade only when the size changes.
    if (!target_ || target_.width() != width || target_.height() != height) {
        if (!target_.create(width, height, 0))
            return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.drawName());
    glViewport(0, 0, width, height);
    solidState();
    // The scissor and the colour mask also limit glClear, and old ids left in the buffer would be
    // read as hits.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadMatrices(projection, modelView);
    // The static object writes id 0 like the background, yet its depth still hides particles
    // behind it.
    glColor4ub(0, 0, 0, 0);
    if (withStatic)
        drawStatic(system);
    const bool crossesHere = markerCrossLists > 0;
    const float h = crossHalfLength_;
    SolidMesh cross;
    // The cross is a centre point and three lines through it, each reaching h to both sides.
    cross.points = {{0, 0, 0}};
    cross.lines = {{-h, 0, 0}, {h, 0, 0}, {0, -h, 0}, {0, h, 0}, {0, 0, -h}, {0, 0, h}};
    IdBatch batch;
    if (!capabilities_)
        capabilities_ = GLCapabilities::query();
    // Without the library the lists' sizes are unknown: they draw themselves.
    const bool sprites = library_ && sprites_.ready(*capabilities_);
    sprites_.begin(projection, modelView, width, height);
    for (int i : candidates_) {
        // Shifted by one because 0 stands for no particle; readers take the one off again.
        const auto id = static_cast<std::uint32_t>(i) + 1u;
        const ParticleRecord& record = system.record(i);
        // When add refuses the sphere, the particle falls through to its mesh.
        if (sprites && (drawnAsSphere(system, record) || drawnMapped(system, record, frame)) &&
            sprites_.add(record.position(frame), record.radius, idColour(id)))
            continue;
        const SolidMesh* mesh =
            crossesHere && record.shapeLists == markerCrossLists ? &cross : meshOf(record.shapeLists + geometryQuality);
        if (!mesh) {
            // Geometry the library does not hold: its list, in order.
            batch.flush();
            glColor4ub(static_cast<GLubyte>(id & 0xff), static_cast<GLubyte>((id >> 8) & 0xff),
                       static_cast<GLubyte>((id >> 16) & 0xff), static_cast<GLubyte>(id >> 24));
            drawParticle(system, frame, i);
            continue;
        }
        double r[3][3];
        rotationOf(record.orientation(frame), r);
        batch.add(*mesh, r, record.position(frame), idColour(id));
    }
    // Draws what is left of the last chunk; without it those particles would be missing from the
    // ids.
    batch.flush();
    sprites_.draw();
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Four bytes a pixel, red lowest: on this little-endian layout the
    // bytes read as one unsigned int are the id.
    ids.resize(pixels);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.drawName());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, ids.data());
    // The reverse of idColour: bytes 44, 1, 0, 0 give 44 + 256 = 300.
    for (std::uint32_t& id : ids) {
        const auto* c = reinterpret_cast<const unsigned char*>(&id);
        id = c[0] | (c[1] << 8) | (c[2] << 16) | (std::uint32_t(c[3]) << 24);
    }
    if (depths) {
        depths->resize(pixels);
        // Depths come as whole numbers across the full unsigned range, smaller being nearer, in
        // the same pixel order as the ids.
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths->data());
    }
    return true;
}

int SelectionPass::pick(ParticleSystem& system, int frame, const CameraMatrices& camera, int x, int y, int width,
                        int height, int box)
{
    // Here y counts down from the top while GL counts up: in a view 600 high, row 0 has its centre
    // at 599.5.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height || box <= 0)
        return -1;
    std::lock_guard<DataLock> hold(system.dataLock());
    if (!frameShown(system, frame))
        return -1;
    // Declared after the lock, so the option is put back while the lock is still held, on every
    // way out.
    OpaqueClassification opaque(system, frame);
    // The box's centre in GL window coordinates (y up): the middle of pixel (x, y).
    const GLMatrix projection =
        multiply(pickMatrix(x + 0.5, height - y - 0.5, box, box, width, height), camera.projection);
    // The narrowed projection is used for the culling too, so only particles that may touch the
    // box are drawn.
    gatherCandidates(system, frame, multiply(projection, camera.modelView));
    if (candidates_.empty())
        return -1;
    SavedState saved;
    std::vector<std::uint32_t> ids, depths;
    if (!drawIds(system, frame, projection, camera.modelView, box, box, false, ids, &depths))
        return -1;
    // One record per particle seen, at its nearest depth, in drawing order.
    std::map<int, std::uint32_t> seen;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // Background pixels are skipped, and an id beyond the particle count is never turned into
        // an index.
        if (ids[k] == 0 || ids[k] > static_cast<std::uint32_t>(system.particleCount()))
            continue;
        auto [it, fresh] = seen.emplace(static_cast<int>(ids[k] - 1), depths[k]);
        // A particle may cover several pixels of the box; its smallest depth is the one compared.
        if (!fresh)
            it->second = std::min(it->second, depths[k]);
    }
    std::vector<PickRecord> records;
    // The map is sorted by index, which matches the ascending order of the candidates.
    for (const auto& [index, depth] : seen)
        records.push_back({index, depth});
    return nearestHit(records);
}

VisibilityCounts SelectionPass::select(ParticleSystem& system, int frame, const CameraMatrices& camera, int width,
                                       int height, const PixelRegion& region, const VisibilityOptions& options,
                                       const GLCapabilities& capabilities)
{
    VisibilityCounts counts;
    // Reported separately, so that the caller can tell a missing feature from a region with
    // nothing in it.
    if (!capabilities.framebufferObjects) {
        counts.supported = false;
        return counts;
    }
    if (width <= 0 || height <= 0)
        return counts;
    std::lock_guard<DataLock> hold(system.dataLock());
    if (!frameShown(system, frame))
        return counts;
    // The region within the view; one outside it holds nothing.
    PixelRegion r = region.whole() ? PixelRegion{0, 0, width, height} : region;
    // In a view 800 wide, edges -10 and 50 become 0 and 50, while edges 900 and 950 both become
    // 800 and leave nothing to draw.
    r.left = std::clamp(r.left, 0, width);
    r.right = std::clamp(r.right, 0, width);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, 0, height);
    if (r.right <= r.left || r.bottom <= r.top)
        return counts;
    OpaqueClassification opaque(system, frame);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The region fills the frame buffer pixel for pixel.
    const GLMatrix projection =
        multiply(pickMatrix((r.left + r.right) / 2.0, height - (r.top + r.bottom) / 2.0, w, h, width, height),
                 camera.projection);
    // Kept for the centre test further down, which must use the same volume as the culling.
    const GLMatrix toClip = multiply(projection, camera.modelView);
    gatherCandidates(system, frame, toClip);
    if (candidates_.empty())
        return counts;
    std::vector<std::uint32_t> ids;
    {
        // The block ends once the ids are read, so the caller's GL state is back before the
        // records are changed.
        SavedState saved;
        if (!drawIds(system, frame, projection, camera.modelView, w, h, true, ids, nullptr))
            return counts;
    }
    const int n = system.particleCount();
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(n), 0);
    // One surviving pixel is enough to count a particle as visible.
    for (std::uint32_t id : ids)
        if (id != 0 && id <= static_cast<std::uint32_t>(n))
            seen[id - 1] = 1;
    const Vec3* positions = system.frameStore()->arrays(frame).positions;
    for (int i : candidates_) {
        const bool visible = seen[static_cast<std::size_t>(i)] != 0;
        if (visible) {
            ++counts.visible;
        } else {
            // In the region: its centre is.
            const Vec3& p = positions[i];
            double c[4];
            for (int row = 0; row < 4; ++row)
                c[row] = toClip[row] * p.x + toClip[4 + row] * p.y + toClip[8 + row] * p.z + toClip[12 + row];
            // These are the clip volume's limits. An unseen particle whose centre is outside is
            // neither counted nor selected, though a visible one counts wherever its centre lies.
            if (!(c[3] > 0 && std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3]))
                continue;
            ++counts.occluded;
        }
        // Keeps the visible particles, or the occluded ones when those are asked for; equal values
        // mean the particle is of the other kind.
        if (visible == options.selectOccluded)
            continue;
        ++counts.selected;
        // The record's mark and transparency permission are passed to applySelection for changing,
        // while the data lock is held.
        ParticleRecord& record = system.record(i);
        applySelection(options, record.markState, record.allowTransparency);
    }
    return counts;
}
