// CPushSource: the camera simulator's source filter, with its one pin CPushPin.
#pragma once

#include <memory>

#include "platform/media/filters/Source.h"
#include "platform/media/graph/SourceStatistics.h"
#include "simulator/PushPin.h"
#include "simulator/RawVideoSettings.h"

inline constexpr CLSID CLSID_PushSource = MakeGuid("AEDB58AB-4DF1-493D-8FB3-4A94D74B0549");

class CPushSource : public CSource, public ISourceStatistics {
public:
    // Builds the filter and its pin from settings; *phr is the pin's construction status
    // (E_OUTOFMEMORY when the pin cannot be had). Keep the filter only when *phr succeeded.
    // The creator owns the first reference: MakeCom<CPushSource>(settings, &hr).
    CPushSource(const RawVideoSettings& settings, HRESULT* phr);

    // Back to the first frame and time 0; only while the filter is not streaming.
    void Rewind();
    // ISourceStatistics beside the filter's own interfaces.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CSource::AddRef(); }
    ULONG Release() override { return CSource::Release(); }
    // The pin's totals: a file's frames and loops, a UDP port's datagrams, an RTP stream's counters.
    HRESULT GetStatistics(SourceStatistics* statistics) override;

    // The pin, borrowed, or null.
    CPushPin* Pin() const { return m_pPushPin.get(); }

protected:
    ~CPushSource() override;

private:
    std::unique_ptr<CPushPin> m_pPushPin;
};
