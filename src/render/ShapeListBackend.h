#pragma once

class RetainedGeometry;

// What turns retained geometry into something drawable: display lists in the
// view's GL context, or nothing at all where there is no context.
class ShapeListBackend {
public:
    virtual ~ShapeListBackend() = default;
    virtual bool makeCurrent() = 0;
    // First of n consecutive list names, or a value <= 0 on failure.
    virtual int reserveLists(int n) = 0;
    // `unitSpheres`: the first unit-sphere list, which the geometry's unit
    // sphere calls refer to (-1 while those lists are being made).
    virtual void compileList(int name, const RetainedGeometry& geometry, int unitSpheres) = 0;
    virtual void deleteLists(int first, int n) = 0;
};

// Hands out list names without compiling anything: for tools and tests
// that need the library's tables but no pictures.
class CountingListBackend : public ShapeListBackend {
public:
    bool makeCurrent() override { return true; }
    int reserveLists(int n) override
    {
        int first = next_;
        next_ += n;
        return first;
    }
    void compileList(int, const RetainedGeometry&, int) override {}
    void deleteLists(int, int) override {}

private:
    int next_ = 1;
};
