#pragma once

#include "data/ParticleRecord.h"
#include "data/ZeroedMemory.h"

#include <algorithm>
#include <cstddef>
#include <new>

// The records of all particles, in one block: a load makes them all at once,
// and one block is far cheaper to make and walk than one allocation each.
class ParticleRecords {
public:
    ParticleRecords() = default;

    // Records 0..n-1 for the store, with room for `capacity` in all; empty
    // when memory runs out.
    ParticleRecords(FrameStore* store, int n, float radius, int capacity = 0)
        : memory_(static_cast<std::size_t>(std::max({n, capacity, 0})))
    {
        if (memory_.size() > 0)
            append(store, n, radius);
    }

    ~ParticleRecords()
    {
        for (std::size_t i = 0; i < size_; ++i)
            memory_[i].~ParticleRecord();
    }

    ParticleRecords(ParticleRecords&& o) noexcept : memory_(std::move(o.memory_)), size_(std::exchange(o.size_, 0)) {}
    ParticleRecords& operator=(ParticleRecords&& o) noexcept
    {
        ParticleRecords old(std::move(*this));
        memory_ = std::move(o.memory_);
        size_ = std::exchange(o.size_, 0);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return memory_.size(); }

    // Adds records up to n in the room there is; false when there is too little.
    bool append(FrameStore* store, int n, float radius)
    {
        if (n > 0 && std::size_t(n) > memory_.size())
            return false;
        for (; size_ < std::size_t(std::max(n, 0)); ++size_)
            new (memory_.data() + size_) ParticleRecord(store, radius, static_cast<int>(size_));
        return true;
    }
    ParticleRecord& operator[](std::size_t i) { return memory_[i]; }
    const ParticleRecord& operator[](std::size_t i) const { return memory_[i]; }
    ParticleRecord* begin() { return memory_.data(); }
    ParticleRecord* end() { return memory_.data() + size_; }

private:
    struct alignas(ParticleRecord) Slot {
        std::byte bytes[sizeof(ParticleRecord)];
    };
    // Raw slots viewed as records once constructed.
    class Memory {
    public:
        Memory() = default;
        explicit Memory(std::size_t n) : slots_(n) {}
        std::size_t size() const { return slots_.size(); }
        ParticleRecord* data() const { return std::launder(reinterpret_cast<ParticleRecord*>(slots_.data())); }
        ParticleRecord& operator[](std::size_t i) const { return data()[i]; }

    private:
        ZeroedArray<Slot> slots_;
    };
    Memory memory_;
    std::size_t size_ = 0;
};
