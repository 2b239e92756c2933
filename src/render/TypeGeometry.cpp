/*
 * Turns a type's shape elements into calls on a geometry sink. loadElementFiles reads the named
 * files into a vector parallel to the elements, and emitTypeList walks both by the same index, so
 * the two must come from the same element list. Spheres go straight to the sink, while the other
 * shapes pass through a TransformSink. A flip draws nothing and only changes the inversion carried
 * along the walk.
 */
#include "render/TypeGeometry.h"

#include "render/ElementTransform.h"
#include "render/Tessellation.h"

#include <filesystem>

namespace {

// Prefers the file in the folder when it exists; otherwise the name is returned unchanged and is
// relative to the working folder.
std::string resolve(const std::string& folder, const std::string& name)
{
    std::filesystem::path p(name);
    if (name.empty() || folder.empty() || p.is_absolute())
        return name;
    std::filesystem::path beside = std::filesystem::path(folder) / p;
    // With an error code, a lookup that fails counts as "not there" instead of throwing.
    std::error_code error;
    return std::filesystem::exists(beside, error) ? beside.string() : name;
}

// Every kind but spheres, colours and flips, in the element's frame.
// `culling`: face culling is on for this list.
void emitTransformed(GeometrySink& sink, const ShapeElement& e, const ElementFile& file, int level, bool inverted,
                     bool culling)
{
    using Kind = ShapeElement::Kind;
    TransformSink out(sink, elementTransform(e));
    const double* p = e.params;
    switch (e.kind) {
    case Kind::Cylinder: emitCylinder(out, p[0], p[1], level, inverted); break;
    case Kind::Cone: emitCone(out, p[0], p[1], p[2], level, inverted); break;
    case Kind::Cap: emitCap(out, p[0], p[1], level, inverted); break;
    case Kind::Line: emitLine(out, p, p + 3); break;
    case Kind::File: emitTriangleFile(out, file.triangles); break;
    case Kind::ObjFile: emitObjMesh(out, file.mesh, p[0]); break;
    case Kind::Plate: {
        // Both sides of an inside-out plate are meant to show.
        bool pause = inverted && culling;
        if (pause)
            sink.setCulling(false);
        emitPlate(out, p);
        if (pause)
            sink.setCulling(true);
        break;
    }
    default: break;
    }
}

}  // namespace

std::vector<ElementFile> loadElementFiles(const std::vector<ShapeElement>& elements, const std::string& folder)
{
    // Elements that name no file keep an empty entry, so that files[i] belongs to elements[i].
    std::vector<ElementFile> files(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ShapeElement& e = elements[i];
        if (e.kind == ShapeElement::Kind::File)
            files[i].triangles = readTriangleFile(resolve(folder, e.fileName));
        else if (e.kind == ShapeElement::Kind::ObjFile)
            files[i].mesh.loadObj(resolve(folder, e.fileName));
    }
    return files;
}

void emitTypeList(GeometrySink& sink, const std::vector<ShapeElement>& elements, const std::vector<ElementFile>& files,
                  int level, bool inverted, int textureMode)
{
    // Culling stays as the type's own setting makes it: a flip inside the
    // type must not switch it for the particles drawn after this one.
    bool culling = inverted;
    if (culling)
        sink.setCulling(true);
    if (textureMode == 0 || textureMode == 1)
        sink.setTexturing(textureMode == 1);
    using Kind = ShapeElement::Kind;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ShapeElement& e = elements[i];
        // A flip holds until the next one: starting from false, sphere, flip, sphere, flip, sphere
        // gives a normal, an inverted and a normal sphere.
        if (e.kind == Kind::FlipSurface)
            inverted = !inverted;
        else if (e.kind == Kind::Sphere)
            emitSphere(sink, e.position, e.params[0], level, inverted);
        else if (e.kind != Kind::Colour)
            emitTransformed(sink, e, files[i], level, inverted, culling);
    }
    if (culling)
        sink.setCulling(false);
}
