// The statistics-keeping test source and its pin.
#include "tests/fakes/StatisticsSourceFilter.h"

#include <cstring>

#include "platform/media/graph/MediaType.h"

// Produces numbered YUY2 frames on the stream's thread while the owning filter keeps the totals.
// The pin offers a type built from the filter's size and frame time, sizes the buffers to match,
// then fills one sample per call. Progress lives in the filter: the counters are atomic because
// GetStatistics, Delivered and Ended may read them from other threads, while frames, lostSequences
// and deliverCount are read without a lock and so must be set before streaming.
class StatisticsSourceFilter::Pin final : public CSourceStream {
public:
    Pin(HRESULT* phr, StatisticsSourceFilter* filter)
        : CSourceStream(L"Statistics pin", phr, filter, L"Out"), m_filter(filter)
    {
    }

    HRESULT GetMediaType(AM_MEDIA_TYPE* type) override
    {
        MediaType mt = MediaType::Video(MEDIASUBTYPE_YUY2, FOURCC_YUY2, 16, m_filter->m_width, m_filter->m_height,
                                        m_filter->m_frameTime);
        return CopyMediaType(type, &mt.get());
    }
    using CSourceStream::GetMediaType;

    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        // Asks for at least three buffers of one frame each, 614400 bytes at 640x480. The
        // allocator may grant other sizes, so the result is checked too.
        ALLOCATOR_PROPERTIES request = *props;
        request.cbBuffer = FrameBytes();
        request.cBuffers = std::max<LONG>(props->cBuffers, 3);
        ALLOCATOR_PROPERTIES actual{};
        const HRESULT hr = allocator->SetProperties(&request, &actual);
        return FAILED(hr) ? hr : (actual.cbBuffer >= FrameBytes() ? S_OK : E_FAIL);
    }

    HRESULT FillBuffer(IMediaSample* sample) override
    {
        StatisticsSourceFilter& f = *m_filter;
        // S_FALSE makes the base class end the stream. A deliverCount of 0 ends it on the first
        // call; a negative one never does.
        if (f.deliverCount >= 0 && f.m_delivered.load() >= f.deliverCount) {
            f.m_ended.store(true);
            return S_FALSE;
        }
        // A lost frame leaves a gap in the numbers, as a driver's buffers do.
        std::uint32_t sequence = f.m_nextSequence;
        // With next number 3 and 3 and 4 lost, this sample gets 5, the dropped total grows by 2
        // and the next number is 6.
        while (f.lostSequences.count(sequence))
            ++sequence;
        f.m_dropped.fetch_add(sequence - f.m_nextSequence);
        f.m_nextSequence = sequence + 1;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Pictures follow the delivered count, not the sequence number, so a lost number does not
        // skip an entry of frames.
        const int index = f.m_delivered.load();
        if (!f.frames.empty()) {
            const std::vector<BYTE>& frame = f.frames[static_cast<std::size_t>(index) % f.frames.size()];
            std::memcpy(data, frame.data(), std::min(frame.size(), static_cast<std::size_t>(FrameBytes())));
        } else {
            // Without frames, each byte holds the index modulo 256, so a test can tell samples
            // apart by their first byte.
            std::memset(data, index & 0xFF, static_cast<std::size_t>(FrameBytes()));
        }
        sample->SetActualDataLength(FrameBytes());
        // Sequence 5 at a frame time of 333333 starts at 1666665, so lost frames leave a hole in
        // the times too.
        REFERENCE_TIME start = static_cast<REFERENCE_TIME>(sequence) * f.m_frameTime;
        REFERENCE_TIME stop = start + f.m_frameTime;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        f.m_delivered.fetch_add(1);
        return S_OK;
    }

    HRESULT Notify(IBaseFilter*, Quality) override { return E_FAIL; }

private:
    LONG FrameBytes() const { return m_filter->m_width * m_filter->m_height * 2; }
    StatisticsSourceFilter* m_filter;
};

StatisticsSourceFilter::StatisticsSourceFilter(LONG width, LONG height, REFERENCE_TIME frameTime)
    : CSource(L"Statistics Source", CLSID_StatisticsSource), m_width(width), m_height(height), m_frameTime(frameTime)
{
    HRESULT hr = S_OK;
    m_pin = std::make_unique<Pin>(&hr, this);
}

// Defined here because destroying m_pin needs the full Pin type, which the header only declares.
StatisticsSourceFilter::~StatisticsSourceFilter() = default;

HRESULT StatisticsSourceFilter::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    return QueryAddedInterface<ISourceStatistics>(this, iid, object) ? S_OK : CSource::QueryInterface(iid, object);
}

HRESULT StatisticsSourceFilter::GetStatistics(SourceStatistics* statistics)
{
    if (!statistics)
        return E_POINTER;
    *statistics = SourceStatistics{};
    statistics->kind = kind;
    statistics->framesDelivered = static_cast<std::uint64_t>(m_delivered.load());
    statistics->framesDroppedByDriver = m_dropped.load();
    return S_OK;
}
