/*
 * Holds one process-wide byte budget and turns it to and from megabytes for input and messages.
 * Zero stands for "not set", so bytes() works out the default at each call until a budget is
 * stored. Relaxed atomics are enough because the value guards no other data.
 */
#include "data/MemoryBudget.h"

#include "data/FrameCache.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
std::atomic<std::uint64_t> budget{0};  // 0: the default
constexpr double kMegabyte = 1024.0 * 1024.0;
}  // namespace

std::uint64_t MemoryBudget::defaultBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell; the budget is then 4 GiB.
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t(4) << 30;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

std::uint64_t MemoryBudget::bytes()
{
    const std::uint64_t b = budget.load(std::memory_order_relaxed);
    return b > 0 ? b : defaultBytes();
}

void MemoryBudget::setBytes(std::uint64_t bytes)
{
    budget.store(bytes, std::memory_order_relaxed);
}

bool MemoryBudget::parseMegabytes(const std::string& text, std::uint64_t& bytes)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const double mb = std::strtod(text.c_str(), &end);
    // Up to an exabyte: anything more is a typing error.
    if (end != text.c_str() + text.size() || !std::isfinite(mb) || mb <= 0 || mb > 1e12)
        return false;
    bytes = fromMegabytes(mb);
    return bytes > 0;
}

std::uint64_t MemoryBudget::fromMegabytes(double mb)
{
    return mb > 0 ? static_cast<std::uint64_t>(std::ceil(mb * kMegabyte)) : 0;
}

std::string MemoryBudget::megabytesText(std::uint64_t bytes)
{
    char text[32];
    const double mb = static_cast<double>(bytes) / kMegabyte;
    // The small term stops rounding noise from adding a step: 1.5 stays "1.50 MB", while 10.2
    // becomes "11 MB".
    if (mb < 10)
        std::snprintf(text, sizeof text, "%.2f MB", std::ceil(mb * 100 - 1e-6) / 100);
    else
        std::snprintf(text, sizeof text, "%.0f MB", std::ceil(mb - 1e-6));
    return text;
}

std::string streamingNote(const FrameStore* store)
{
    const FrameCache* cache = store ? store->streaming() : nullptr;
    if (!cache)
        return {};
    // A run opened from its kept index streams whatever its size.
    const bool over = static_cast<std::uint64_t>(cache->frameCount()) * store->frameBytes() > MemoryBudget::bytes();
    return (over ? "Over the memory budget of " + MemoryBudget::megabytesText(MemoryBudget::bytes()) + ": streamed"
                 : std::string("Streamed")) +
        " from disk, " + std::to_string(cache->capacity()) + " frames in memory at a time.";
}
