// CGraphEventQueue: the graph's event queue, filled from any thread and read by the application.
#pragma once

#include <deque>

#include "platform/base/Mutex.h"
#include "platform/media/graph/GraphInterfaces.h"

class CGraphEventQueue {
public:
    // Queues an event and calls the notify callback, if any (outside the lock).
    void Push(LONG code, LONG_PTR param1, LONG_PTR param2) EXCLUDES(m_lock);
    // Takes the oldest event, waiting up to msTimeout (negative or INFINITE: no limit); E_ABORT on time-out.
    HRESULT Get(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) EXCLUDES(m_lock);
    // Waits for a completion, error-abort or user-abort event queued since the last ResetCompletion.
    HRESULT WaitForCompletion(LONG msTimeout, LONG* code) EXCLUDES(m_lock);
    void ResetCompletion() EXCLUDES(m_lock);
    void SetNotify(EventNotifyFn notify, void* context) EXCLUDES(m_lock);

private:
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    // Waits on the condition with the time-out convention above; false on time-out.
    template <class Pred>
    bool WaitFor(MutexLock& lock, LONG msTimeout, Pred ready);

    Mutex m_lock;
    ConditionVariable m_changed;
    std::deque<Event> m_events GUARDED_BY(m_lock);
    bool m_completed GUARDED_BY(m_lock) = false;
    LONG m_completionCode GUARDED_BY(m_lock) = 0;
    EventNotifyFn m_notify GUARDED_BY(m_lock) = nullptr;
    void* m_context GUARDED_BY(m_lock) = nullptr;
};
