// A camera-like source that keeps streaming totals: frames with gaps in their sequence numbers
// where its "driver" lost some, reported through ISourceStatistics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/media/filters/Source.h"
#include "platform/media/filters/SourceStream.h"
#include "platform/media/graph/SourceStatistics.h"

inline constexpr CLSID CLSID_StatisticsSource = MakeGuid("0D3C6B1E-5A47-4F29-8E10-7C4B2A9D6E31");

// The pin offers one YUY2 type of the given size and rate. Each sample is the next of frames
// (in a loop) and carries the next sequence number not in lostSequences, its time that number's
// place on the frame clock; the totals count the gaps as dropped by the driver, as a capture
// device's are. After deliverCount samples (when not negative) the stream ends.
class StatisticsSourceFilter final : public CSource, public ISourceStatistics {
public:
    StatisticsSourceFilter(LONG width, LONG height, REFERENCE_TIME frameTime);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CSource::AddRef(); }
    ULONG Release() override { return CSource::Release(); }
    HRESULT GetStatistics(SourceStatistics* statistics) override;

    // Set before the graph runs.
    std::vector<std::vector<BYTE>> frames;
    std::set<std::uint32_t> lostSequences;
    int deliverCount = -1;
    SourceKind kind = SourceKind::Camera;

    int Delivered() const { return m_delivered.load(); }
    bool Ended() const { return m_ended.load(); }

private:
    class Pin;
    friend class Pin;
    ~StatisticsSourceFilter() override;

    LONG m_width;
    LONG m_height;
    REFERENCE_TIME m_frameTime;
    std::unique_ptr<Pin> m_pin;
    std::atomic<int> m_delivered{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<bool> m_ended{false};
    std::uint32_t m_nextSequence = 0; // pin thread only
};
