#pragma once

#include <semaphore>

// The one lock around the particle model. A binary semaphore rather than a
// mutex: it is a counting primitive and need not be released by its taker.
// Meets BasicLockable, so std::lock_guard works with it.
class DataLock {
public:
    void lock() { semaphore_.acquire(); }
    void unlock() { semaphore_.release(); }
    bool try_lock() { return semaphore_.try_acquire(); }

private:
    std::binary_semaphore semaphore_{1};
};
