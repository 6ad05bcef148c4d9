// CSampleGrabberFilter: the Sample Grabber, an in-place filter that shows each sample to a callback.
#include "platform/media/filters/SampleGrabberFilter.h"

#include <cstring>

// Shows each sample to an optional callback, can keep a copy of the latest one, and passes the
// same sample on downstream. The application's settings and the streaming thread meet under
// m_grabLock, while m_lock is the filter's own lock. One-shot mode lets one sample through, ends
// the stream and refuses further samples until Pause is called from the stopped state.
CSampleGrabberFilter::CSampleGrabberFilter() : CBaseFilter(L"Sample Grabber", &m_lock, CLSID_SampleGrabber)
{
    HRESULT hr = S_OK;
    m_output = std::make_unique<CSampleGrabberOutputPin>(this, &m_lock, &hr);
    // Built after the output pin, whose pointer it keeps for passing on stream events.
    m_input = std::make_unique<CPassThroughInputPin>(L"Sample Grabber input", this, &m_lock, this, m_output.get());
}

CSampleGrabberFilter::~CSampleGrabberFilter() = default;

HRESULT CSampleGrabberFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<ISampleGrabber>(this, iid, object) ? S_OK : CBaseFilter::QueryInterface(iid, object);
}

CBasePin* CSampleGrabberFilter::GetPin(int n)
{
    if (n == 0)
        return m_input.get();
    if (n == 1)
        return m_output.get();
    return nullptr;
}

HRESULT CSampleGrabberFilter::Pause()
{
    CAutoLock lock(&m_lock);
    // Only a start from stopped rearms the one-shot; pausing a running graph does not. m_grabLock
    // is taken inside m_lock, an order other code has to keep.
    if (State() == State_Stopped) {
        MutexLock grab(m_grabLock);
        m_shotTaken = false;
    }
    return CBaseFilter::Pause();
}

HRESULT CSampleGrabberFilter::CheckInputType(const MediaType& offered)
{
    const AM_MEDIA_TYPE& type = offered.get();
    MutexLock grab(m_grabLock);
    // Unrestricted, it takes any picture but a compressed one: its callback is handed frames to
    // look at, so Render puts the decoder of a compressed stream in front of it.
    if (!m_restriction.IsValid())
        return type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_MJPG ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
    const AM_MEDIA_TYPE& r = m_restriction.get();
    // The major type must match exactly, while GUID_NULL in the subtype or format type matches
    // anything. A restriction to video and RGB24 with a null format type takes RGB24 in any
    // format.
    const bool fits = r.majortype == type.majortype && (r.subtype == GUID_NULL || r.subtype == type.subtype) &&
                      (r.formattype == GUID_NULL || r.formattype == type.formattype);
    return fits ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSampleGrabberFilter::SetOneShot(BOOL oneShot)
{
    MutexLock grab(m_grabLock);
    m_oneShot = oneShot != FALSE;
    return S_OK;
}

HRESULT CSampleGrabberFilter::SetMediaType(const AM_MEDIA_TYPE* type)
{
    MutexLock grab(m_grabLock);
    // A null type lifts the restriction. The change affects later type checks, not a connection
    // already made.
    if (type)
        m_restriction = MediaType(*type);
    else
        m_restriction.Clear();
    return S_OK;
}

HRESULT CSampleGrabberFilter::GetConnectedMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    return m_input->ConnectionMediaType(type);
}

HRESULT CSampleGrabberFilter::SetBufferSamples(BOOL buffer)
{
    MutexLock grab(m_grabLock);
    m_bufferSamples = buffer != FALSE;
    return S_OK;
}

HRESULT CSampleGrabberFilter::GetCurrentBuffer(LONG* size, LONG* buffer)
{
    if (!size)
        return E_POINTER;
    MutexLock grab(m_grabLock);
    if (!m_bufferSamples)
        return E_INVALIDARG;
    if (!m_haveBuffer)
        return VFW_E_WRONG_STATE;
    // A null buffer asks only for the size, so a caller can allocate and call again. On that
    // second call *size is the capacity in bytes going in and the bytes copied coming out.
    if (!buffer) {
        *size = m_bufferLength;
        return S_OK;
    }
    if (*size < m_bufferLength)
        return E_OUTOFMEMORY;
    std::memcpy(buffer, m_buffer.data(), static_cast<std::size_t>(m_bufferLength));
    *size = m_bufferLength;
    return S_OK;
}

HRESULT CSampleGrabberFilter::GetCurrentSample(IMediaSample** sample)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    return E_NOTIMPL;
}

HRESULT CSampleGrabberFilter::SetCallback(ISampleGrabberCB* callback, LONG mode)
{
    if (mode != 0 && mode != 1)
        return E_INVALIDARG;
    MutexLock grab(m_grabLock);
    m_callback = callback;
    // Mode 0 makes Receive call SampleCB, mode 1 BufferCB.
    m_mode = mode;
    return S_OK;
}

HRESULT CSampleGrabberFilter::Receive(IMediaSample* sample)
{
    bool oneShot = false;
    {
        // Held during the callback too, so a SetCallback from another thread returns only once a
        // running callback has finished.
        MutexLock grab(m_grabLock);
        oneShot = m_oneShot;
        // Once the shot is taken, later samples reach neither the buffer, the callback nor the
        // output.
        if (oneShot && m_shotTaken)
            return S_FALSE;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        const LONG length = sample->GetActualDataLength();
        if (m_bufferSamples) {
            // The buffer only grows, so m_bufferLength tells how much is valid: after samples of
            // 1000 and 600 bytes it holds 1000, of which 600 count.
            if (m_buffer.size() < static_cast<std::size_t>(length))
                m_buffer.resize(static_cast<std::size_t>(length));
            std::memcpy(m_buffer.data(), data, static_cast<std::size_t>(length));
            m_bufferLength = length;
            m_haveBuffer = true;
        }
        if (m_callback) {
            REFERENCE_TIME start = 0;
            REFERENCE_TIME stop = 0;
            // Sample times are in units of 100 ns, so a start of 5000000 becomes 0.5 seconds; a
            // sample without a time reports 0.
            const double time = SUCCEEDED(sample->GetTime(&start, &stop)) ? static_cast<double>(start) / 1e7 : 0.0;
            if (m_mode == 0)
                m_callback->SampleCB(time, sample);
            else
                m_callback->BufferCB(time, data, length);
        }
        if (oneShot)
            m_shotTaken = true;
    }
    // Delivery runs after m_grabLock is released, so slow downstream work does not block the
    // settings calls.
    HRESULT hr = m_output->IsConnected() ? m_output->PassOn(sample) : S_OK;
    // The single sample goes out first, then end of stream; S_FALSE tells the upstream side to
    // send no more. If delivery fails, its error is returned instead.
    if (SUCCEEDED(hr) && oneShot) {
        if (m_output->IsConnected())
            m_output->DeliverEndOfStream();
        hr = S_FALSE;
    }
    return hr;
}
