// The property bag of a device moniker: "FriendlyName" (the card name), "DevicePath" and "DeviceIdentity".
#pragma once

#include "platform/media/com/ComObject.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/DeviceNodes.h"

class DevicePropertyBag final : public ComObject<IPropertyBag> {
public:
    explicit DevicePropertyBag(DeviceNode node) : m_node(std::move(node)) {}

    // Fills an initialised variant with a string; E_INVALIDARG for an unknown name.
    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    // The bag is read-only.
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

private:
    DeviceNode m_node;
};
