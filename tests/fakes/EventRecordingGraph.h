// A stand-in graph for filter tests: filters join it, and it records the events they send.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/graph/GraphInterfaces.h"

class EventRecordingGraph final : public ComObject<IFilterGraph, IMediaEventSink> {
public:
    HRESULT AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT Disconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT SetDefaultSyncSource() override { return E_NOTIMPL; }

    HRESULT Notify(LONG code, LONG_PTR, LONG_PTR) override
    {
        {
            std::lock_guard guard(m_lock);
            m_events.push_back(code);
        }
        m_arrived.notify_all();
        return S_OK;
    }

    // Waits (bounded) for the first event and gives its code, 0 when none came.
    LONG WaitForEvent()
    {
        std::unique_lock guard(m_lock);
        m_arrived.wait_for(guard, std::chrono::seconds(10), [&] { return !m_events.empty(); });
        return m_events.empty() ? 0 : m_events.front();
    }
    std::vector<LONG> Events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<LONG> m_events;
};
