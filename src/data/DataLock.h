#pragma once

#include <chrono>
#include <semaphore>

// The one lock around the particle model. A binary semaphore rather than a
// mutex: it is a counting primitive and need not be released by its taker.
// Meets BasicLockable, so std::lock_guard works with it.
class DataLock {
public:
    void lock() { semaphore_.acquire(); }
    void unlock() { semaphore_.release(); }
    bool try_lock() { return semaphore_.try_acquire(); }
    template <typename Rep, typename Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return semaphore_.try_acquire_for(wait);
    }

private:
    std::binary_semaphore semaphore_{1};
};
