// CMemAllocator: the memory allocator, a fixed pool of samples made at Commit.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Mutex.h"
#include "platform/media/com/ComObject.h"
#include "platform/media/graph/GraphInterfaces.h"
#include "platform/media/graph/MediaSample.h"

// SetProperties fixes the pool (only while decommitted); Commit allocates the buffers and
// the samples once; GetBuffer then hands out free samples without allocating. GetBuffer
// blocks until a sample is free unless AM_GBF_NOWAIT is given; Decommit wakes every waiter
// (they get VFW_E_NOT_COMMITTED) and the memory goes once every sample is back.
// Thread-safe: any thread may get and release samples.
class CMemAllocator final : public ComObject<IMemAllocator> {
public:
    CMemAllocator();

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override EXCLUDES(m_lock);
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override EXCLUDES(m_lock);
    HRESULT Commit() override EXCLUDES(m_lock);
    HRESULT Decommit() override EXCLUDES(m_lock);
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override
        EXCLUDES(m_lock);
    HRESULT ReleaseBuffer(IMediaSample* sample) override EXCLUDES(m_lock);

    // Samples currently handed out (for tests and diagnostics).
    int OutstandingForTesting() EXCLUDES(m_lock);

private:
    ~CMemAllocator() override;
    void FreePoolLocked() REQUIRES(m_lock);

    Mutex m_lock;
    ConditionVariable m_sampleFree;
    ALLOCATOR_PROPERTIES m_props GUARDED_BY(m_lock) = {};
    bool m_propsSet GUARDED_BY(m_lock) = false;
    bool m_committed GUARDED_BY(m_lock) = false;
    bool m_decommitPending GUARDED_BY(m_lock) = false; // decommitted while samples are out: free when all are back
    std::unique_ptr<BYTE[]> m_memory GUARDED_BY(m_lock);
    std::vector<std::unique_ptr<CMediaSample>> m_samples GUARDED_BY(m_lock);
    std::vector<CMediaSample*> m_free GUARDED_BY(m_lock); // reserved to the pool size: push and pop never allocate
};
