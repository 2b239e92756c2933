#include "data/ZeroedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace {
constexpr std::size_t kMappedBlock = 1 << 20;
constexpr std::size_t kHugePage = 2 << 20;

std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + 4095) & ~std::size_t(4095);
}
}  // namespace

void* allocateZeroed(std::size_t bytes)
{
    if (bytes < kMappedBlock)
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    std::size_t length = mappedLength(bytes);
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(raw);
    auto aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    // Give back the slack before and after the aligned block.
    if (aligned > start)
        munmap(raw, aligned - start);
    std::size_t tail = start + kHugePage - aligned;
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void freeZeroed(void* block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes < kMappedBlock)
        std::free(block);
    else
        munmap(block, mappedLength(bytes));
}
