#pragma once

#include "data/ParticleRecord.h"
#include "data/ZeroedMemory.h"

#include <cstddef>
#include <new>

// The records of all particles, in one block: a load makes them all at once,
// and one block is far cheaper to make and walk than one allocation each.
class ParticleRecords {
public:
    ParticleRecords() = default;

    // Records 0..n-1 for the store; empty when memory runs out.
    ParticleRecords(FrameStore* store, int n, float radius) : memory_(n > 0 ? std::size_t(n) : 0)
    {
        for (; size_ < memory_.size(); ++size_)
            new (memory_.data() + size_) ParticleRecord(store, radius, static_cast<int>(size_));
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
