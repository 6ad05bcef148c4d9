// CMediaSample: one buffer of a memory allocator's pool, with its times, flags and length.
#pragma once

#include <atomic>
#include <memory>

#include "platform/media/graph/GraphInterfaces.h"

class CMemAllocator;

// A sample lives in its allocator's pool for the whole commit. Its reference count starts at
// 0 in the pool; GetBuffer hands it out with 1, and the last Release gives it back to the
// pool (no memory is allocated or freed per sample).
class CMediaSample final : public IMediaSample {
public:
    CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
    ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    LONG GetSize() override;
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL preroll) override;
    LONG GetActualDataLength() override;
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL discontinuity) override;
    HRESULT GetMediaTime(std::int64_t* start, std::int64_t* stop) override;
    HRESULT SetMediaTime(std::int64_t* start, std::int64_t* stop) override;

    // Called by the allocator as it hands the sample out: count 1, flags and times cleared,
    // the actual length the whole buffer.
    void PrepareForUse();

private:
    CMemAllocator* m_allocator;
    BYTE* m_buffer;
    LONG m_size;
    std::atomic<ULONG> m_refs{0};
    LONG m_actual = 0;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    std::int64_t m_mediaStart = 0;
    std::int64_t m_mediaStop = 0;
    bool m_timeValid = false;
    bool m_stopValid = false;
    bool m_mediaTimeValid = false;
    bool m_sync = false;
    bool m_preroll = false;
    bool m_discontinuity = false;
    std::unique_ptr<MediaType> m_type; // set only when the type changed at this sample
};

// Copies one sample's times and its sync point, discontinuity and preroll flags onto another.
void CopySampleProperties(IMediaSample* from, IMediaSample* to);

// Copies one sample's bytes, actual length and properties into another; VFW_E_BUFFER_OVERFLOW,
// with nothing copied, when the bytes do not fit.
HRESULT CopySample(IMediaSample* from, IMediaSample* to);
