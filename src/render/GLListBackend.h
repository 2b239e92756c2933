#pragma once

#include "render/ShapeListBackend.h"

class GLSurface;

// Compiles the shape library's geometry into display lists in a surface's
// GL context.
class GLListBackend : public ShapeListBackend {
public:
    explicit GLListBackend(GLSurface& surface) : surface_(surface) {}

    bool makeCurrent() override;
    int reserveLists(int n) override;
    void compileList(int name, const RetainedGeometry& geometry, int unitSpheres) override;
    void deleteLists(int first, int n) override;

private:
    GLSurface& surface_;
};
