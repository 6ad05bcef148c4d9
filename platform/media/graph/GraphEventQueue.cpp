// CGraphEventQueue: the graph's event queue, filled from any thread and read by the application.
#include "platform/media/graph/GraphEventQueue.h"

#include <chrono>

// Holds events in arrival order and, apart from them, a latch for the first completion-type event.
// Push fills both and wakes the waiters; Get consumes from the queue, while WaitForCompletion only
// reads the latch, so neither disturbs the other. Both wait here with the lock held on entry and
// return.
template <class Pred>
bool CGraphEventQueue::WaitFor(MutexLock& lock, LONG msTimeout, Pred ready)
{
    // A zero time-out falls through to wait_for, which then just polls the predicate.
    if (msTimeout < 0 || static_cast<DWORD>(msTimeout) == INFINITE) {
        m_changed.wait(lock, ready);
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
}

void CGraphEventQueue::Push(LONG code, LONG_PTR param1, LONG_PTR param2)
{
    EventNotifyFn notify = nullptr;
    void* context = nullptr;
    {
        MutexLock guard(m_lock);
        m_events.push_back({code, param1, param2});
        // The first such code wins: EC_ERRORABORT followed by EC_COMPLETE still reports 3 until
        // ResetCompletion.
        if (!m_completed && (code == EC_COMPLETE || code == EC_ERRORABORT || code == EC_USERABORT)) {
            m_completed = true;
            m_completionCode = code;
        }
        notify = m_notify;
        context = m_context;
    }
    // Get and WaitForCompletion share this condition, so waking one thread could pick the wrong
    // kind of waiter.
    m_changed.notify_all();
    if (notify)
        notify(context);
}

HRESULT CGraphEventQueue::Get(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout)
{
    if (!code || !param1 || !param2)
        return E_POINTER;
    MutexLock guard(m_lock);
    if (!WaitFor(guard, msTimeout, [this]() REQUIRES(m_lock) { return !m_events.empty(); }))
        return E_ABORT;
    const Event e = m_events.front();
    m_events.pop_front();
    *code = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return S_OK;
}

HRESULT CGraphEventQueue::WaitForCompletion(LONG msTimeout, LONG* code)
{
    if (!code)
        return E_POINTER;
    MutexLock guard(m_lock);
    if (!WaitFor(guard, msTimeout, [this]() REQUIRES(m_lock) { return m_completed; })) {
        *code = 0;
        return E_ABORT;
    }
    *code = m_completionCode;
    return S_OK;
}

void CGraphEventQueue::ResetCompletion()
{
    // Events already queued stay there for Get.
    MutexLock guard(m_lock);
    m_completed = false;
    m_completionCode = 0;
}

void CGraphEventQueue::SetNotify(EventNotifyFn notify, void* context)
{
    MutexLock guard(m_lock);
    m_notify = notify;
    m_context = context;
}
