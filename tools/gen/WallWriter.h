#pragma once

#include "Vector.h"

#include <array>
#include <string>
#include <vector>

using Triangle = std::array<Vec3d, 3>;

enum class WallFormat { kNone, kStlText, kStlBinary, kVtk, kObj };

// The file ending of a wall format: ".stl", ".vtk", ".obj".
const char* wallEnding(WallFormat format);

// Writes the triangles to `path` in the format; false with errno's reason.
bool writeWall(const std::string& path, WallFormat format, const std::vector<Triangle>& triangles, std::string& error);
