// The moniker of one capture device: binds to its property bag and to its capture filter.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/DeviceNodes.h"

class DeviceMoniker final : public ComObject<IMoniker> {
public:
    explicit DeviceMoniker(DeviceNode node) : m_node(std::move(node)) {}

    // IBaseFilter: opens the node and hands out a reference to a new capture filter owning it;
    // the open's errno as a failure when the device went away.
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;
    // IPropertyBag: hands out a reference to the device's property bag.
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;

private:
    DeviceNode m_node;
};
