// CAMThread: a worker thread driven by numbered requests that the caller waits on.
#include "platform/media/filters/AMThread.h"

#include <chrono>
#include <cstdint>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {
// Runs a worker thread that takes one numbered request at a time and answers it. CallWorker stores
// the request under m_lock, signals, and sleeps until the worker, having seen it through
// GetRequest, CheckRequest or WaitRequest, calls Reply or ends. The event descriptor mirrors the
// pending request beside the condition variable, and stays signalled until the request is answered
// or withdrawn. m_callLock keeps callers in line.
void Signal(int event)
{
    const std::uint64_t one = 1;
    if (event >= 0 && ::write(event, &one, sizeof one) < 0) {
        // Only an overflowing count fails: the event is signalled already.
    }
}

void Clear(int event)
{
    std::uint64_t count = 0;
    if (event >= 0 && ::read(event, &count, sizeof count) < 0) {
        // EAGAIN: it was not signalled.
    }
}
} // namespace

CAMThread::CAMThread() : m_requestEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CAMThread::~CAMThread()
{
    Close();
    if (m_requestEvent >= 0)
        ::close(m_requestEvent);
}

bool CAMThread::Create()
{
    MutexLock guard(m_lock);
    // A worker that has ended stays joinable until Close, so Create refuses until then.
    if (m_thread.joinable())
        return false;
    m_hasRequest = false;
    m_hasReply = false;
    // Set before the thread starts, so that a CallWorker right after Create is not refused.
    m_running = true;
    Clear(m_requestEvent);
    try {
        m_thread = std::thread([this] {
            ThreadProc();
            MutexLock ended(m_lock);
            m_running = false;
            m_replyReady.notify_all();
        });
    } catch (const std::system_error&) {
        m_running = false;
        return false;
    }
    return true;
}

DWORD CAMThread::CallWorker(DWORD request)
{
    // Held through the wait, which releases only m_lock; a second caller thus cannot overwrite the
    // request.
    MutexLock call(m_callLock);
    MutexLock guard(m_lock);
    if (!m_running)
        return static_cast<DWORD>(E_FAIL);
    m_request = request;
    m_hasRequest = true;
    m_hasReply = false;
    Signal(m_requestEvent);
    m_requestReady.notify_one();
    m_replyReady.wait(guard, [this]() REQUIRES(m_lock) { return m_hasReply || !m_running; });
    if (!m_hasReply) {
        m_hasRequest = false;
        Clear(m_requestEvent);
        return static_cast<DWORD>(E_FAIL);
    }
    m_hasReply = false;
    return m_reply;
}

void CAMThread::Close()
{
    std::thread ending;
    {
        MutexLock guard(m_lock);
        ending = std::move(m_thread);
    }
    // Joined without m_lock, which the ending worker needs to clear m_running; holding it would
    // deadlock. Close sends no request, so the worker must end by itself or be told beforehand.
    if (ending.joinable())
        ending.join();
}

bool CAMThread::ThreadExists() const
{
    MutexLock guard(m_lock);
    return m_thread.joinable();
}

DWORD CAMThread::GetRequest()
{
    MutexLock guard(m_lock);
    m_requestReady.wait(guard, [this]() REQUIRES(m_lock) { return m_hasRequest; });
    // The request stays pending until Reply, so asking again gives the same one.
    return m_request;
}

bool CAMThread::CheckRequest(DWORD* request)
{
    MutexLock guard(m_lock);
    if (!m_hasRequest)
        return false;
    if (request)
        *request = m_request;
    return true;
}

bool CAMThread::WaitRequest(DWORD* request, int ms)
{
    MutexLock guard(m_lock);
    if (!m_requestReady.wait_for(guard, std::chrono::milliseconds(ms),
                                 [this]() REQUIRES(m_lock) { return m_hasRequest; }))
        return false;
    if (request)
        *request = m_request;
    return true;
}

void CAMThread::Reply(DWORD result)
{
    MutexLock guard(m_lock);
    m_hasRequest = false;
    Clear(m_requestEvent);
    m_reply = result;
    m_hasReply = true;
    m_replyReady.notify_one();
}
