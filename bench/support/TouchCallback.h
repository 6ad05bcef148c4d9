// A Sample Grabber callback for benchmarks: it touches the bytes it is shown, as a frame consumer
// reads them, and counts the thread that calls it (the source's streaming thread) as a streaming
// thread, whose CPU time it can then tell.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>

#include "platform/media/filters/SampleGrabberInterfaces.h"
#include "support/AllocationCounter.h"

class TouchCallback final : public ISampleGrabberCB {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SampleCB(double, IMediaSample*) override { return S_OK; }
    HRESULT BufferCB(double, BYTE* buffer, LONG length) override
    {
        // Called on the source's streaming thread.
        allocation_counter::CountThisThreadAsStreaming();
        if (!m_clockKnown.load(std::memory_order_relaxed) && pthread_getcpuclockid(pthread_self(), &m_clock) == 0)
            m_clockKnown.store(true, std::memory_order_release);
        checksum += buffer[0] + buffer[length - 1];
        lastLength.store(length, std::memory_order_relaxed);
        return S_OK;
    }

    // The CPU time the calling thread has used so far, once it has called; 0 before.
    double StreamingThreadCpuSeconds() const
    {
        timespec t{};
        if (!m_clockKnown.load(std::memory_order_acquire) || clock_gettime(m_clock, &t) != 0)
            return 0;
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    unsigned checksum = 0;
    // The bytes of the last buffer shown.
    std::atomic<LONG> lastLength{0};

private:
    clockid_t m_clock{};
    std::atomic<bool> m_clockKnown{false};
};
