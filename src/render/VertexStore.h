#pragma once

#include "render/LineVertices.h"
#include "render/gl/GLObjects.h"

// Line vertices on their way to GL: in buffer objects where the driver has
// them (uploaded once per change, drawn again as they are), else drawn from
// client arrays.
class VertexStore {
public:
    VertexStore() = default;
    VertexStore(const VertexStore&) = delete;
    VertexStore& operator=(const VertexStore&) = delete;

    // Takes the vertices for the next draws.
    void upload(const LineVertices& lines);
    // Draws the uploaded vertices as line segments (an odd last one dropped).
    void drawLines() const;

private:
    Buffer buffer_;
    std::size_t count_ = 0;
    const LineVertices* source_ = nullptr;  // for the client-array fallback
};
