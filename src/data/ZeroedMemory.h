#pragma once

#include <cstddef>
#include <utility>

// Zero-filled memory for the large arrays of a load. Large blocks are mapped
// directly: fresh pages cost nothing to zero, and a freed block goes back to
// the system at once. No huge pages: on a virtual machine that hands free
// memory back to its host, each fresh 2 MiB page costs the host's faults for
// all of it, ten times what small pages cost (0.9 s against 0.07 s for 128 MB).
void* allocateZeroed(std::size_t bytes);  // null when memory is exhausted
void freeZeroed(void* block, std::size_t bytes);
// Zeroes a block of allocateZeroed's; a large one gives its pages back, so
// that the parts never written again cost nothing.
void zeroAgain(void* block, std::size_t bytes);

// An owned zero-filled array of n trivially copyable T.
template <typename T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n) : data_(static_cast<T*>(allocateZeroed(n * sizeof(T)))), size_(data_ ? n : 0) {}
    ~ZeroedArray() { freeZeroed(data_, size_ * sizeof(T)); }
    ZeroedArray(ZeroedArray&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    ZeroedArray& operator=(ZeroedArray&& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        return *this;
    }

    T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};
