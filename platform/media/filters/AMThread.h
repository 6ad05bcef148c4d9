// CAMThread: a worker thread driven by numbered requests that the caller waits on.
#pragma once

#include <thread>

#include "platform/base/Mutex.h"
#include "platform/media/com/Status.h"

// The owner starts the thread with Create, hands it requests with CallWorker (which waits
// for the thread's Reply) and joins it with Close. The thread body (ThreadProc) takes
// requests with GetRequest or polls with CheckRequest / WaitRequest.
class CAMThread {
public:
    CAMThread();
    // Joins a thread still running: the derived class should have ended it (Close) already.
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the thread; false when one runs already or it could not start.
    bool Create() EXCLUDES(m_lock);
    // Sends a request and waits for the thread's reply, which it returns (E_FAIL when the
    // thread has ended).
    DWORD CallWorker(DWORD request) EXCLUDES(m_callLock, m_lock);
    // Waits for the thread to end and releases it.
    void Close() EXCLUDES(m_lock);
    bool ThreadExists() const EXCLUDES(m_lock);

    // On the thread: waits for the next request.
    DWORD GetRequest() EXCLUDES(m_lock);
    // On the thread: true and *request set when a request waits; never blocks.
    bool CheckRequest(DWORD* request) EXCLUDES(m_lock);
    // On the thread: waits at most ms milliseconds for a request; true and *request set when one came.
    bool WaitRequest(DWORD* request, int ms) EXCLUDES(m_lock);
    // On the thread: answers the request taken; CallWorker returns this value.
    void Reply(DWORD result) EXCLUDES(m_lock);
    // A descriptor that polls readable while a request waits for the thread (-1 when none
    // could be made). A thread that waits on outside input polls it beside that input, so that
    // a request never waits on the input.
    int RequestEvent() const { return m_requestEvent; }

protected:
    // The thread body; its return value is the thread's exit code.
    virtual DWORD ThreadProc() = 0;

private:
    mutable Mutex m_lock;
    ConditionVariable m_requestReady;
    ConditionVariable m_replyReady;
    Mutex m_callLock; // one CallWorker at a time
    std::thread m_thread;
    bool m_running GUARDED_BY(m_lock) = false; // ThreadProc has not returned
    bool m_hasRequest GUARDED_BY(m_lock) = false;
    bool m_hasReply GUARDED_BY(m_lock) = false;
    DWORD m_request GUARDED_BY(m_lock) = 0;
    DWORD m_reply GUARDED_BY(m_lock) = 0;
    int m_requestEvent = -1; // eventfd, owned
};
