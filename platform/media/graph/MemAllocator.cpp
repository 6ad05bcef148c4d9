// CMemAllocator: the memory allocator, a fixed pool of samples made at Commit.
#include "platform/media/graph/MemAllocator.h"

#include <new>

namespace {
// Integer division drops the remainder, so adding align - 1 first carries any partial unit up: 104
// at 16 becomes 119 / 16 = 7, then 112. The alignment must be at least 1.
LONG AlignUp(LONG value, LONG align) { return (value + align - 1) / align * align; }
} // namespace

CMemAllocator::CMemAllocator() = default;

CMemAllocator::~CMemAllocator()
{
    // Every sample holds a reference on the allocator while it is out, so all are back here.
    FreePoolLocked();
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    MutexLock guard(m_lock);
    if (m_committed)
        return VFW_E_ALREADY_COMMITTED;
    // The old pool may be revived by the next Commit, so the properties must keep describing it
    // until the last sample is back.
    if (m_decommitPending)
        return VFW_E_BUFFERS_OUTSTANDING;
    const LONG align = request->cbAlign == 0 ? 1 : request->cbAlign;
    // A power of two shares no bit with the number below it: 16 & 15 is 0 and passes, 24 & 23 is
    // 16 and fails.
    if (align < 0 || (align & (align - 1)) != 0)
        return VFW_E_BADALIGN;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0)
        return E_INVALIDARG;
    // The prefix plus the buffer is rounded up to the alignment so each buffer starts aligned.
    ALLOCATOR_PROPERTIES granted = *request;
    granted.cbAlign = align;
    granted.cBuffers = request->cBuffers == 0 ? 1 : request->cBuffers;
    // With a prefix of 4, a buffer of 100 and an alignment of 16, 104 rounds up to 112 and the
    // caller is granted 108 bytes.
    granted.cbBuffer = AlignUp(request->cbBuffer + request->cbPrefix, align) - request->cbPrefix;
    m_props = granted;
    m_propsSet = true;
    *actual = granted;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (!props)
        return E_POINTER;
    MutexLock guard(m_lock);
    *props = m_props;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    MutexLock guard(m_lock);
    if (m_committed)
        return S_OK;
    // A zero size request with no prefix is accepted by SetProperties but stops here.
    if (!m_propsSet || m_props.cbBuffer <= 0)
        return VFW_E_SIZENOTSET;
    m_committed = true;
    if (m_decommitPending) {
        // Samples from the last commit are still out: keep that pool, it has the same shape.
        m_decommitPending = false;
        return S_OK;
    }
    if (!m_samples.empty())
        return S_OK;
    const LONG align = m_props.cbAlign;
    const std::size_t stride = static_cast<std::size_t>(AlignUp(m_props.cbPrefix + m_props.cbBuffer, align));
    const std::size_t count = static_cast<std::size_t>(m_props.cBuffers);
    // One extra alignment's worth so the first buffer can start on the boundary.
    m_memory.reset(new (std::nothrow) BYTE[stride * count + static_cast<std::size_t>(align)]);
    if (!m_memory) {
        // Undo the early flag, so that a later Commit tries the allocation again instead of
        // returning at the top.
        m_committed = false;
        return E_OUTOFMEMORY;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(m_memory.get());
    // It is the data after the prefix that lands on the boundary: base 0x1008 with prefix 4 and
    // alignment 16 gives 0x1010, leaving the prefix at 0x100C.
    const std::uintptr_t alignedBase = (base + static_cast<std::uintptr_t>(m_props.cbPrefix) +
                                        static_cast<std::uintptr_t>(align) - 1) /
                                       static_cast<std::uintptr_t>(align) * static_cast<std::uintptr_t>(align);
    BYTE* first = m_memory.get() + (alignedBase - base);
    m_samples.reserve(count);
    m_free.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        m_samples.push_back(std::make_unique<CMediaSample>(this, first + i * stride, m_props.cbBuffer));
        m_free.push_back(m_samples.back().get());
    }
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    {
        MutexLock guard(m_lock);
        if (!m_committed)
            return S_OK;
        m_committed = false;
        // A full free list means nothing is out. Otherwise the ReleaseBuffer that brings back the
        // last sample frees the pool.
        if (m_free.size() == m_samples.size())
            FreePoolLocked();
        else
            m_decommitPending = true;
    }
    m_sampleFree.notify_all();
    return S_OK;
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    CMediaSample* taken = nullptr;
    {
        MutexLock guard(m_lock);
        for (;;) {
            if (!m_committed)
                return VFW_E_NOT_COMMITTED;
            if (!m_free.empty())
                break;
            if (flags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            // The wait gives up the lock, so both conditions are tested again on waking: the pool
            // may be decommitted, or another thread may have taken the sample.
            m_sampleFree.wait(guard);
        }
        taken = m_free.back();
        m_free.pop_back();
        taken->PrepareForUse();
    }
    // The sample keeps the allocator alive until it comes back.
    AddRef();
    // This must follow PrepareForUse, which clears the times. A stop time without a start is
    // ignored.
    if (start)
        taken->SetTime(start, stop);
    *sample = taken;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    {
        MutexLock guard(m_lock);
        m_free.push_back(static_cast<CMediaSample*>(sample));
        if (m_decommitPending && m_free.size() == m_samples.size()) {
            m_decommitPending = false;
            // This destroys the sample just passed in as well, so it must not be touched after
            // this call.
            FreePoolLocked();
        }
    }
    m_sampleFree.notify_one();
    // Done last and outside the lock, since this may drop the final reference and destroy the
    // allocator along with its mutex.
    Release();
    return S_OK;
}

int CMemAllocator::OutstandingForTesting()
{
    MutexLock guard(m_lock);
    return static_cast<int>(m_samples.size() - m_free.size());
}

void CMemAllocator::FreePoolLocked()
{
    // Pointers go before what they point at: the free list refers to the samples, and the samples
    // to the memory.
    m_free.clear();
    m_samples.clear();
    m_memory.reset();
}
