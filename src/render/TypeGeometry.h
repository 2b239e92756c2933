#pragma once

#include "render/GeometrySink.h"
#include "scene/ObjMesh.h"
#include "scene/ParticleType.h"

#include <string>
#include <vector>

// What a file or objfile element names, read once for all five lists of a type.
struct ElementFile {
    std::vector<float> triangles;  // file: six numbers per vertex
    ObjMesh mesh;                  // objfile
};

// One entry per element. Relative names are looked up in `folder` first,
// then in the working folder.
std::vector<ElementFile> loadElementFiles(const std::vector<ShapeElement>& elements, const std::string& folder);

// The contents of one list of a type: the elements in order at a
// tessellation level (0..6), starting from the type's inverted setting and
// texture mode (0 off, 1 on, other: left as it is). Face culling is on
// while an inverted surface is drawn and never left on after the list.
void emitTypeList(GeometrySink& sink, const std::vector<ShapeElement>& elements, const std::vector<ElementFile>& files,
                  int level, bool inverted, int textureMode);
