// CCritSec, the recursive lock filters and pins guard their state with, and CAutoLock, its guard.
#pragma once

#include <mutex>

#include "platform/base/Mutex.h"

// A recursive lock: the thread that holds it may take it again (a filter's state lock is
// taken by the filter and again by its pins on the same thread). The compiler's lock checks
// know no recursion: within one function, take it once.
class CAPABILITY("mutex") CCritSec {
public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Lock() ACQUIRE() { m_mutex.lock(); }
    void Unlock() RELEASE() { m_mutex.unlock(); }
    // For std::lock_guard / std::unique_lock.
    void lock() ACQUIRE() { m_mutex.lock(); }
    void unlock() RELEASE() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CCritSec for the life of the guard: CAutoLock lock(&m_csFrame);
class SCOPED_CAPABILITY CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock) ACQUIRE(lock) : m_lock(lock) { m_lock->Lock(); }
    ~CAutoLock() RELEASE() { m_lock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* m_lock;
};
