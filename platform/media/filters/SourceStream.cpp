// CSourceStream: a source output pin whose worker thread fills and delivers samples.
#include "platform/media/filters/SourceStream.h"

#include "platform/media/com/ClassRegistry.h"

CSourceStream::CSourceStream(LPCWSTR objectName, HRESULT* phr, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), phr, pinName), m_pSourceFilter(filter)
{
    const HRESULT hr = filter->AddPin(this);
    if (phr)
        *phr = hr;
}

CSourceStream::~CSourceStream()
{
    // The stream has stopped before a pin goes; this only reclaims a thread left behind.
    Close();
    m_pSourceFilter->RemovePin(this);
}

HRESULT CSourceStream::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    CAutoLock lock(m_pLock);
    type->Clear();
    return GetMediaType(&type->get());
}

HRESULT CSourceStream::CheckMediaType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    MediaType mine;
    const HRESULT hr = GetMediaType(&mine.get());
    if (FAILED(hr))
        return hr;
    return MediaTypesEqual(mine.get(), type->get()) ? S_OK : E_FAIL;
}

HRESULT CSourceStream::Active()
{
    CAutoLock lock(m_pLock);
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    if (ThreadExists())
        return S_FALSE;
    if (!Create()) {
        CBaseOutputPin::Inactive();
        return E_FAIL;
    }
    hr = static_cast<HRESULT>(CallWorker(CMD_INIT));
    if (SUCCEEDED(hr))
        hr = static_cast<HRESULT>(CallWorker(CMD_PAUSE));
    if (FAILED(hr)) {
        CBaseOutputPin::Inactive();
        CallWorker(CMD_EXIT);
        Close();
    }
    return hr;
}

HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(m_pLock);
    // Decommit first: it wakes a thread waiting for a free sample.
    const HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        CallWorker(CMD_STOP);
        CallWorker(CMD_EXIT);
        Close();
    }
    return hr;
}

DWORD CSourceStream::ThreadProc()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    DWORD cmd = GetRequest();
    while (cmd != CMD_INIT) {
        Reply(static_cast<DWORD>(E_UNEXPECTED));
        cmd = GetRequest();
    }
    const HRESULT created = OnThreadCreate();
    if (FAILED(created)) {
        OnThreadDestroy();
        Reply(static_cast<DWORD>(created));
        CoUninitialize();
        return 1;
    }
    Reply(S_OK);

    for (;;) {
        cmd = GetRequest();
        if (cmd == CMD_EXIT) {
            Reply(S_OK);
            break;
        }
        if (cmd == CMD_RUN || cmd == CMD_PAUSE) {
            Reply(S_OK);
            DoBufferProcessingLoop();
        } else if (cmd == CMD_STOP) {
            Reply(S_OK);
        } else {
            Reply(static_cast<DWORD>(E_NOTIMPL));
        }
    }
    OnThreadDestroy();
    CoUninitialize();
    return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    for (;;) {
        DWORD cmd = 0;
        if (CheckRequest(&cmd)) {
            if (cmd != CMD_RUN && cmd != CMD_PAUSE)
                return S_OK; // ThreadProc answers it
            Reply(S_OK);
            continue;
        }
        ComPtr<IMediaSample> sample;
        if (FAILED(GetDeliveryBuffer(sample.put(), nullptr, nullptr, 0))) {
            // No sample: wait a millisecond (a request cuts the wait short) and try again.
            WaitRequest(&cmd, 1);
            continue;
        }
        HRESULT hr = FillBuffer(sample.get());
        if (hr == S_OK) {
            hr = Deliver(sample.get());
            if (hr != S_OK)
                return S_OK; // the receiver wants no more samples
            continue;
        }
        sample = nullptr;
        if (CheckRequest(&cmd)) {
            // The fill gave way to a request: neither an error nor the stream's end.
            if (cmd != CMD_RUN && cmd != CMD_PAUSE)
                return S_OK;
            Reply(S_OK);
            continue;
        }
        if (FAILED(hr)) {
            // The abort goes first, so that the graph reports the error rather than the end
            // of stream that follows it.
            m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
            DeliverEndOfStream();
            return hr;
        }
        DeliverEndOfStream();
        return S_OK;
    }
}
