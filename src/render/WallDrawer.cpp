/*
 * Draws wall meshes flat-shaded and lit from both sides, in the opaque or the translucent pass.
 * For each series, draw() gets the mesh for the step, rebuilds the vertex data only when the
 * series' revision differs from the one built, and draws the faces and, if the style asks, the
 * edges. built_ runs parallel to walls.series by index. beginWalls and endWalls bracket the loop,
 * since the state they set is shared with other drawing.
 */
#include <GL/glew.h>

#include "render/WallDrawer.h"

#include "render/RenderSettings.h"

#include <algorithm>

namespace {

// Position, then normal, three floats each; the stride and offsets in drawBuilt rely on this
// layout.
constexpr std::size_t kFloatsPerCorner = 6;
constexpr float kLeastAmbient = 0.45f;

// Follows the right-hand rule: corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1).
Vec3 faceNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 n = cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
    // A triangle without area has no direction to give.
    if (length(n) > 0)
        normalise(n);
    return n;
}

// Lit from both sides: the inside of a drum faces the camera as often as
// its outside. The particles' own state is set again when they are drawn.
// The faces are pushed back a little, so that their edges win the depth test.
void beginWalls(const WallStyle& style, WallDrawer::Pass pass)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    // Program 0 selects the fixed-function pipeline, which the lighting and material calls below
    // act on.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // Makes the glColor4f below set the ambient and diffuse material of both faces.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const float black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glShadeModel(GL_FLAT);
    // A wall turned from both lights still shows its shape.
    const float a = std::max(renderSettings.ambientLevel, kLeastAmbient);
    const float ambient[4] = {a, a, a, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glColor4f(style.colour.x, style.colour.y, style.colour.z, style.opacity);
    if (pass == WallDrawer::Pass::Translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Without depth writes, a translucent face does not hide what is drawn behind it later.
        glDepthMask(GL_FALSE);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
}

// Sets fixed values, not those found on entry. Lighting, colour material and the black specular
// stay as beginWalls set them.
void endWalls()
{
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The plain level again, without the floor of kLeastAmbient.
    const float a = renderSettings.ambientLevel;
    const float ambient[4] = {a, a, a, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glShadeModel(GL_SMOOTH);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

}  // namespace

// Points shared by triangles are repeated, because each corner carries the normal of its own face:
// a cube of 8 points and 12 triangles gives 36 corners, or 216 floats.
std::vector<float> flatVertices(const WallMesh& mesh)
{
    std::vector<float> v;
    v.reserve(mesh.triangles.size() * kFloatsPerCorner);
    // The bound t + 2 leaves out an incomplete triple at the end.
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const Vec3& a = mesh.points[mesh.triangles[t]];
        const Vec3& b = mesh.points[mesh.triangles[t + 1]];
        const Vec3& c = mesh.points[mesh.triangles[t + 2]];
        const Vec3 n = faceNormal(a, b, c);
        for (const Vec3* p : {&a, &b, &c})
            v.insert(v.end(), {p->x, p->y, p->z, n.x, n.y, n.z});
    }
    return v;
}

void WallDrawer::draw(Walls& walls, double step, Pass pass, const GLCapabilities& capabilities, std::string& failure)
{
    // The style's translucency must match the pass, so walls drawn in one pass are skipped in the
    // other.
    if (walls.style.hidden || walls.series.empty() || walls.style.translucent() != (pass == Pass::Translucent))
        return;
    built_.resize(walls.series.size());
    beginWalls(walls.style, pass);
    for (std::size_t i = 0; i < walls.series.size(); ++i) {
        WallSeries& series = walls.series[i];
        std::string error;
        const WallMesh* mesh = series.mesh(series.fileAt(step), error);
        // An error alone does not stop the drawing; only a missing mesh does. When several series
        // fail, the last message is kept.
        if (!error.empty())
            failure = error;
        if (!mesh)
            continue;
        if (built_[i].revision != series.revision())
            build(built_[i], *mesh, series.revision(), capabilities);
        drawBuilt(built_[i]);
        if (walls.style.edges)
            drawEdges(built_[i]);
    }
    endWalls();
}

void WallDrawer::build(Built& built, const WallMesh& mesh, std::uint64_t revision, const GLCapabilities& capabilities)
{
    built.revision = revision;
    built.vertices = flatVertices(mesh);
    built.corners = built.vertices.size() / kFloatsPerCorner;
    // An empty mesh uploads nothing; its corner count of 0 makes drawBuilt return before any older
    // buffer contents could be drawn.
    if (capabilities.bufferObjects && !built.vertices.empty()) {
        if (!built.buffer)
            built.buffer = makeBuffer();
        glBindBuffer(GL_ARRAY_BUFFER, built.buffer.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(built.vertices.size() * sizeof(float)),
                     built.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The buffer now holds the data, so the copy in memory is released; corners keeps the
        // count for drawing.
        built.vertices = {};
    }
}

void WallDrawer::drawBuilt(const Built& built) const
{
    if (built.corners == 0)
        return;
    const GLsizei stride = kFloatsPerCorner * sizeof(float);
    // Offsets into the bound buffer, or addresses in the vertices kept.
    auto at = [&built](std::size_t floats) -> const void* {
        if (built.buffer)
            return reinterpret_cast<const void*>(floats * sizeof(float));
        return built.vertices.data() + floats;
    };
    if (built.buffer)
        glBindBuffer(GL_ARRAY_BUFFER, built.buffer.get());
    glVertexPointer(3, GL_FLOAT, stride, at(0));
    glNormalPointer(GL_FLOAT, stride, at(3));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(built.corners));
    // A buffer left bound would make later client-array addresses count as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The triangles' edges in a dark line over the faces, unlit.
void WallDrawer::drawEdges(const Built& built) const
{
    // beginWalls sets the wall colour once for all series, so it is saved here and put back for
    // the next one's faces.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glDisable(GL_LIGHTING);
    // Edges of a faint wall stay stronger than its faces: an opacity of 0.2 gives them 0.6.
    glColor4f(0.15f, 0.15f, 0.17f, std::max(colour[3], 0.6f));
    // The fill offset does not apply to polygons drawn as lines, so the edges keep their true
    // depth, in front of the pushed-back faces.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawBuilt(built);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glColor4fv(colour);
}
