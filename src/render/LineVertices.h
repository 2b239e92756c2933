#pragma once

#include "data/Vec3.h"

#include <cstdint>
#include <vector>

// Coloured line vertices, two per segment, as the vector glyphs and the
// path lines collect them before they go to a vertex store.
struct LineVertex {
    Vec3 position;
    std::uint8_t rgba[4];
};

class LineVertices {
public:
    explicit LineVertices(std::size_t capacity = 0) : capacity_(capacity) {}

    // Colours 0..1 stored as bytes (truncated). Past the capacity: dropped.
    void add(const Vec3& p, const Vec3& color, float alpha)
    {
        if (vertices_.size() >= capacity_)
            return;
        auto byte = [](float c) { return static_cast<std::uint8_t>(c <= 0 ? 0 : c >= 1 ? 255 : c * 255); };
        vertices_.push_back({p, {byte(color.x), byte(color.y), byte(color.z), byte(alpha)}});
    }

    void clear() { vertices_.clear(); }
    void setCapacity(std::size_t n)
    {
        capacity_ = n;
        if (vertices_.size() > n)
            vertices_.resize(n);
    }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return vertices_.size(); }
    const std::vector<LineVertex>& vertices() const { return vertices_; }

private:
    std::vector<LineVertex> vertices_;
    std::size_t capacity_;
};
