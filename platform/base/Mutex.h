// Mutex, MutexLock and ConditionVariable: the standard lock types, annotated so that clang checks
// which lock guards which member (-Wthread-safety).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

// The annotations of clang's thread-safety analysis; other compilers see nothing.
#if defined(__clang__)
#define VIDMO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VIDMO_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(name) VIDMO_THREAD_ANNOTATION(capability(name))
// A guard type: it holds the lock its constructor took until it is destroyed (or unlocked).
#define SCOPED_CAPABILITY VIDMO_THREAD_ANNOTATION(scoped_lockable)
// A member read and written only with the lock held.
#define GUARDED_BY(lock) VIDMO_THREAD_ANNOTATION(guarded_by(lock))
// A function called only with the lock held (it relies on the caller's lock).
#define REQUIRES(...) VIDMO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the lock itself: calling it with the lock held would deadlock.
#define EXCLUDES(...) VIDMO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that takes the lock and returns holding it, or one that lets it go.
#define ACQUIRE(...) VIDMO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VIDMO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

class MutexLock;

// A plain (not recursive) lock, held only through a MutexLock.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

private:
    friend class MutexLock;
    std::mutex m_mutex;
};

// Holds a Mutex for its life, like std::unique_lock: unlock() and lock() let it go for a while
// and take it again, and a ConditionVariable waits on it.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() { m_lock.lock(); }
    void unlock() RELEASE() { m_lock.unlock(); }

private:
    friend class ConditionVariable;
    std::unique_lock<std::mutex> m_lock;
};

// std::condition_variable over a MutexLock. The lock counts as held across a wait (it is held
// again when the wait returns). A predicate that reads guarded members says so itself:
// [this]() REQUIRES(m_lock) { return m_ready; }.
class ConditionVariable {
public:
    void notify_one() noexcept { m_condition.notify_one(); }
    void notify_all() noexcept { m_condition.notify_all(); }

    void wait(MutexLock& lock) { m_condition.wait(lock.m_lock); }
    template <class Predicate>
    void wait(MutexLock& lock, Predicate ready)
    {
        m_condition.wait(lock.m_lock, std::move(ready));
    }
    template <class Rep, class Period>
    std::cv_status wait_for(MutexLock& lock, const std::chrono::duration<Rep, Period>& timeout)
    {
        return m_condition.wait_for(lock.m_lock, timeout);
    }
    template <class Rep, class Period, class Predicate>
    bool wait_for(MutexLock& lock, const std::chrono::duration<Rep, Period>& timeout, Predicate ready)
    {
        return m_condition.wait_for(lock.m_lock, timeout, std::move(ready));
    }
    template <class Clock, class Duration>
    std::cv_status wait_until(MutexLock& lock, const std::chrono::time_point<Clock, Duration>& deadline)
    {
        return m_condition.wait_until(lock.m_lock, deadline);
    }

private:
    std::condition_variable m_condition;
};
