// The enumerator of the capture devices' monikers, in device order.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/media/com/ComEnumerator.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/DeviceInterfaces.h"

// The monikers found by one device search, held by the enumerator and each of its clones. Made
// from the list itself, so that MakeCom<DeviceMonikerEnum>(monikers) reads as the enumerator's
// own constructor.
class MonikerList {
public:
    MonikerList(std::vector<ComPtr<IMoniker>> monikers) : m_monikers(std::move(monikers)) {}

    bool Fetch(std::size_t position, IMoniker** moniker) const
    {
        if (position >= m_monikers.size())
            return false;
        *moniker = ComPtr<IMoniker>(m_monikers[position]).detach();
        return true;
    }
    bool Has(std::size_t position) const { return position < m_monikers.size(); }

private:
    std::vector<ComPtr<IMoniker>> m_monikers;
};

using DeviceMonikerEnum = ComEnumerator<IEnumMoniker, IMoniker, MonikerList>;
