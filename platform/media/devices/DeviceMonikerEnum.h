// The enumerator of the capture devices' monikers, in device order.
#pragma once

#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/DeviceInterfaces.h"

class DeviceMonikerEnum final : public ComObject<IEnumMoniker> {
public:
    explicit DeviceMonikerEnum(std::vector<ComPtr<IMoniker>> monikers, std::size_t position = 0)
        : m_monikers(std::move(monikers)), m_position(position)
    {
    }

    HRESULT Next(ULONG count, IMoniker** monikers, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMoniker** copy) override;

private:
    std::vector<ComPtr<IMoniker>> m_monikers;
    std::size_t m_position;
};
