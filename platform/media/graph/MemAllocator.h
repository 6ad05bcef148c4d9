// CMemAllocator: the memory allocator, a fixed pool of samples made at Commit.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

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

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Commit() override;
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

    // Samples currently handed out (for tests and diagnostics).
    int OutstandingForTesting();

private:
    ~CMemAllocator() override;
    void FreePoolLocked();

    std::mutex m_lock;
    std::condition_variable m_sampleFree;
    ALLOCATOR_PROPERTIES m_props{};
    bool m_propsSet = false;
    bool m_committed = false;
    bool m_decommitPending = false; // decommitted while samples are out: free when all are back
    std::unique_ptr<BYTE[]> m_memory;
    std::vector<std::unique_ptr<CMediaSample>> m_samples;
    std::vector<CMediaSample*> m_free; // reserved to the pool size: push and pop never allocate
};
