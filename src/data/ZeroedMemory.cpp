/*
 * Serves blocks under 1 MiB from calloc and larger ones from mmap. No block records which it was,
 * so freeing and zeroing again decide anew from the byte count, which must be the one given at
 * allocation.
 */
#include "data/ZeroedMemory.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {
constexpr std::size_t kMappedBlock = 1 << 20;

// Rounds up to whole 4096-byte pages: 4097 gives 8192, 4096 stays.
std::size_t mappedLength(std::size_t bytes)
{
    return (bytes + 4095) & ~std::size_t(4095);
}
}  // namespace

void* allocateZeroed(std::size_t bytes)
{
    if (bytes < kMappedBlock)
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    void* block = mmap(nullptr, mappedLength(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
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

void zeroAgain(void* block, std::size_t bytes)
{
    // Private anonymous pages read as zeros once given back.
    if (bytes < kMappedBlock || madvise(block, mappedLength(bytes), MADV_DONTNEED) != 0)
        std::memset(block, 0, bytes);
}
