// CSource: the base of a source filter whose output pins (CSourceStream) each run a worker thread.
#pragma once

#include <vector>

#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/CritSec.h"

class CSourceStream;

// Pins join the filter's list as they are built (CSourceStream's constructor calls AddPin,
// under the state lock) and leave it when destroyed (RemovePin); the filter's destructor
// deletes pins still in the list, so a derived filter may delete its pin first or leave it.
// A pin's AddRef/Release count on the filter. The state lock m_cStateLock is shared by the
// pins (pStateLock()).
class CSource : public CBaseFilter {
public:
    CSource(LPCWSTR name, REFCLSID clsid);

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // S_OK, or E_OUTOFMEMORY when the list cannot grow.
    HRESULT AddPin(CSourceStream* pin);
    // S_OK, or S_FALSE when the pin is not in the list.
    HRESULT RemovePin(CSourceStream* pin);

protected:
    ~CSource() override;

    CCritSec m_cStateLock;
    std::vector<CSourceStream*> m_paStreams GUARDED_BY(m_cStateLock); // owned: see the class comment
};
