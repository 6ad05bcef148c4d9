// CSystemClock: the graph's reference clock, the monotonic clock in 100 ns units.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/graph/GraphInterfaces.h"

class CSystemClock final : public ComObject<IReferenceClock> {
public:
    HRESULT GetTime(REFERENCE_TIME* time) override;
};
