#pragma once

#include "render/GeometrySink.h"

#include <string>
#include <vector>

struct ObjMesh;

// Geometry of each kind of shape element at a tessellation level (0..6),
// in the element's own frame: the caller puts a TransformSink in front for
// everything but spheres, which only move to their centre. `inverted`
// turns a surface inside out (normals and winding).

// A sphere of signed radius r about the centre at subdivision level L as one
// triangle strip; a negative r mirrors the vertices through the centre.
void tessellateSphere(GeometrySink& sink, const float centre[3], double r, int level);
// A sphere element: a point for r = 0; else a scaled unit-sphere list, or
// tessellated here when inverted or finer than the unit spheres.
void emitSphere(GeometrySink& sink, const float centre[3], double r, int level, bool inverted);

// Open cylinder about the z axis from -length/2 to +length/2; a line along
// +z when r = 0.
void emitCylinder(GeometrySink& sink, double r, double length, int level, bool inverted);
// The part of the cone with its apex at the origin and the given half angle
// between the radii r1 and r2; nothing when it has no height.
void emitCone(GeometrySink& sink, double r1, double r2, double halfAngle, int level, bool inverted);
// Quadrilateral through four corners (x, y, z each).
void emitPlate(GeometrySink& sink, const double corners[12]);
// Spherical cap of base radius a in the plane z = 0 and height h (a flat
// disc when h = 0).
void emitCap(GeometrySink& sink, double a, double h, int level, bool inverted);
// Segment from p to q.
void emitLine(GeometrySink& sink, const double p[3], const double q[3]);

// Groups of six numbers (x, y, z, nx, ny, nz) from a text file, up to the
// first number that cannot be read; empty when the file cannot be opened.
std::vector<float> readTriangleFile(const std::string& name);
// One triangle list of those groups.
void emitTriangleFile(GeometrySink& sink, const std::vector<float>& groups);
// One triangle list of the mesh scaled by `scale`; triangles with a vertex
// index outside the mesh are left out.
void emitObjMesh(GeometrySink& sink, const ObjMesh& mesh, double scale);
