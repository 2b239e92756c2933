#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>

// An append-only sequence whose elements never move. One thread appends;
// other threads may read any index below size() without a lock, because
// growing adds a new segment instead of reallocating. Segment k holds
// First << max(k-1, 0) elements, so capacity doubles with each segment.
template <typename T, std::size_t First = 128>
class StableArray {
public:
    StableArray() = default;
    StableArray(const StableArray&) = delete;
    StableArray& operator=(const StableArray&) = delete;

    std::size_t size() const { return size_.load(std::memory_order_acquire); }
    bool empty() const { return size() == 0; }

    const T& operator[](std::size_t i) const { return slot(i); }
    T& operator[](std::size_t i) { return slot(i); }

    // Returns false when memory is exhausted (nothing is appended then).
    bool push_back(const T& value)
    {
        std::size_t n = size_.load(std::memory_order_relaxed);
        auto [seg, off] = locate(n);
        if (seg >= kSegments)
            return false;
        if (!segments_[seg]) {
            segments_[seg].reset(new (std::nothrow) T[segmentSize(seg)]());
            if (!segments_[seg])
                return false;
        }
        segments_[seg][off] = value;
        size_.store(n + 1, std::memory_order_release);
        return true;
    }

    // Empties the sequence. The segments are kept (and reused), so a reader
    // racing with this never touches freed memory.
    void clear() { size_.store(0, std::memory_order_release); }

private:
    static constexpr std::size_t kSegments = 40;

    static std::size_t segmentSize(std::size_t seg) { return seg == 0 ? First : First << (seg - 1); }

    static std::pair<std::size_t, std::size_t> locate(std::size_t i)
    {
        if (i < First)
            return {0, i};
        std::size_t seg = static_cast<std::size_t>(std::bit_width(i / First));
        return {seg, i - (First << (seg - 1))};
    }

    T& slot(std::size_t i) const
    {
        auto [seg, off] = locate(i);
        return segments_[seg][off];
    }

    std::array<std::unique_ptr<T[]>, kSegments> segments_{};
    std::atomic<std::size_t> size_{0};
};
