#pragma once

#include "render/ShapeListBackend.h"
#include "render/gl/GLObjects.h"

#include <map>

class GLSurface;

// Compiles the shape library's geometry into display lists in a surface's
// GL context, and owns them: lists not deleted before go with it, while its
// context is current.
class GLListBackend : public ShapeListBackend {
public:
    explicit GLListBackend(GLSurface& surface) : surface_(surface) {}
    ~GLListBackend() override;
    GLListBackend(const GLListBackend&) = delete;
    GLListBackend& operator=(const GLListBackend&) = delete;

    bool makeCurrent() override;
    int reserveLists(int n) override;
    void compileList(int name, const RetainedGeometry& geometry, int unitSpheres) override;
    // Deletes the lists that reserveLists(n) made from `first`.
    void deleteLists(int first, int n) override;

private:
    GLSurface& surface_;
    // By first name.
    std::map<int, ListRange> lists_;
};
