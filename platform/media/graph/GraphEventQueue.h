// CGraphEventQueue: the graph's event queue, filled from any thread and read by the application.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/media/graph/GraphInterfaces.h"

class CGraphEventQueue {
public:
    // Queues an event and calls the notify callback, if any (outside the lock).
    void Push(LONG code, LONG_PTR param1, LONG_PTR param2);
    // Takes the oldest event, waiting up to msTimeout (negative or INFINITE: no limit); E_ABORT on time-out.
    HRESULT Get(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout);
    // Waits for a completion, error-abort or user-abort event queued since the last ResetCompletion.
    HRESULT WaitForCompletion(LONG msTimeout, LONG* code);
    void ResetCompletion();
    void SetNotify(EventNotifyFn notify, void* context);

private:
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    // Waits on the condition with the time-out convention above; false on time-out.
    template <class Pred>
    bool WaitFor(std::unique_lock<std::mutex>& lock, LONG msTimeout, Pred ready);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_events;
    bool m_completed = false;
    LONG m_completionCode = 0;
    EventNotifyFn m_notify = nullptr;
    void* m_context = nullptr;
};
