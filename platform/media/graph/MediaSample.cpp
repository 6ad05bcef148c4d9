// CMediaSample: one buffer of a memory allocator's pool, with its times, flags and length.
#include "platform/media/graph/MediaSample.h"

#include <cstring>

#include "platform/media/graph/MemAllocator.h"

// Wraps one fixed buffer of the allocator and the metadata that travels with it. The allocator
// calls PrepareForUse before each hand-out, holders then fill and read the sample through its
// interface, and the last Release returns it to the allocator instead of deleting it. Apart from
// the reference count nothing here is synchronised. The two copy functions at the end use only the
// interface, so they work between samples of different implementations.
CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : m_allocator(allocator), m_buffer(buffer), m_size(size), m_actual(size)
{
}

CMediaSample::~CMediaSample() = default;

HRESULT CMediaSample::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IMediaSample::kIid) {
        *object = static_cast<IMediaSample*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CMediaSample::Release()
{
    // Acquire-release ordering makes every holder's writes visible to the thread that drops the
    // last reference, before the buffer is reused.
    const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        m_allocator->ReleaseBuffer(this);
    // Returns the local value because the sample may already be handed out again, with a new
    // count.
    return left;
}

void CMediaSample::PrepareForUse()
{
    m_refs.store(1, std::memory_order_relaxed);
    m_actual = m_size;
    m_timeValid = m_stopValid = m_mediaTimeValid = false;
    m_sync = m_preroll = m_discontinuity = false;
    // Drops a type change left from the previous use, which would otherwise be reported for
    // unrelated data.
    m_type.reset();
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

LONG CMediaSample::GetSize() { return m_size; }

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!m_timeValid)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    if (start)
        *start = m_start;
    // A sample given only a start still reports a stop one unit later: start 500 yields 500 and
    // 501.
    if (stop)
        *stop = m_stopValid ? m_stop : m_start + 1;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start) {
        m_timeValid = m_stopValid = false;
        return S_OK;
    }
    m_start = *start;
    m_timeValid = true;
    m_stopValid = stop != nullptr;
    if (stop)
        m_stop = *stop;
    return S_OK;
}

HRESULT CMediaSample::IsSyncPoint() { return m_sync ? S_OK : S_FALSE; }
HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_sync = sync != FALSE;
    return S_OK;
}
HRESULT CMediaSample::IsPreroll() { return m_preroll ? S_OK : S_FALSE; }
HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    m_preroll = preroll != FALSE;
    return S_OK;
}

LONG CMediaSample::GetActualDataLength() { return m_actual; }

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    // Zero and the full buffer size are both accepted; a rejected length leaves the old one in
    // place.
    if (length < 0 || length > m_size)
        return VFW_E_BUFFER_OVERFLOW;
    m_actual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    *type = nullptr;
    // S_FALSE passes SUCCEEDED, so callers must check the pointer before using the type.
    if (!m_type)
        return S_FALSE;
    *type = CreateMediaType(&m_type->get());
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    if (!type) {
        m_type.reset();
        return S_OK;
    }
    m_type = std::make_unique<MediaType>(*type);
    return S_OK;
}

HRESULT CMediaSample::IsDiscontinuity() { return m_discontinuity ? S_OK : S_FALSE; }
HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    m_discontinuity = discontinuity != FALSE;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(std::int64_t* start, std::int64_t* stop)
{
    if (!m_mediaTimeValid)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    if (start)
        *start = m_mediaStart;
    if (stop)
        *stop = m_mediaStop;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(std::int64_t* start, std::int64_t* stop)
{
    if (!start) {
        m_mediaTimeValid = false;
        return S_OK;
    }
    m_mediaStart = *start;
    // Unlike SetTime, the substitute stop is stored at once: start 30 alone gives 30 and 31.
    m_mediaStop = stop ? *stop : *start + 1;
    m_mediaTimeValid = true;
    return S_OK;
}

void CopySampleProperties(IMediaSample* from, IMediaSample* to)
{
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    if (SUCCEEDED(from->GetTime(&start, &stop)))
        to->SetTime(&start, &stop);
    // The flag getters answer no with S_FALSE, which is a success code, hence the comparison with
    // S_OK. Media time and any type change are not carried over.
    to->SetSyncPoint(from->IsSyncPoint() == S_OK);
    to->SetDiscontinuity(from->IsDiscontinuity() == S_OK);
    to->SetPreroll(from->IsPreroll() == S_OK);
}

HRESULT CopySample(IMediaSample* from, IMediaSample* to)
{
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    from->GetPointer(&source);
    to->GetPointer(&target);
    const LONG length = from->GetActualDataLength();
    // Compares with the target's capacity, not its current data length, and comes before the copy
    // so that memcpy stays inside the target buffer.
    if (length > to->GetSize())
        return VFW_E_BUFFER_OVERFLOW;
    std::memcpy(target, source, static_cast<std::size_t>(length));
    to->SetActualDataLength(length);
    CopySampleProperties(from, to);
    return S_OK;
}
