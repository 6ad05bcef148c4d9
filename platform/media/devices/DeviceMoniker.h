// The moniker of one capture device: binds to its property bag and to its capture filter.
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/DeviceNodes.h"

class DeviceMoniker final : public ComObject<IMoniker> {
public:
    explicit DeviceMoniker(DeviceNode node) : m_node(std::move(node)) {}

    // IBaseFilter: hands out a reference to a new capture filter for the node, which opens it
    // only while in a graph or while its controls are shown.
    HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;
    // IPropertyBag: hands out a reference to the device's property bag.
    HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID iid, void** object) override;

private:
    DeviceNode m_node;
};
