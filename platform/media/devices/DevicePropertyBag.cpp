// Reading a device's names as variants.
#include "platform/media/devices/DevicePropertyBag.h"

#include <QString>

#include <cwchar>

// Serves three names of one device node as strings: Read matches the property name exactly, case
// included, and gives the caller a BSTR of its own, while Write refuses everything.
HRESULT DevicePropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*)
{
    if (!name || !value)
        return E_POINTER;
    const std::string* text = nullptr;
    if (std::wcscmp(name, L"FriendlyName") == 0)
        text = &m_node.card;
    else if (std::wcscmp(name, L"DevicePath") == 0)
        text = &m_node.path;
    else if (std::wcscmp(name, L"DeviceIdentity") == 0)
        text = &m_node.identity;
    else
        return E_INVALIDARG;
    const std::wstring wide = QString::fromStdString(*text).toStdWString();
    BSTR string = SysAllocString(wide.c_str());
    if (!string)
        return E_OUTOFMEMORY;
    // Cleared only once the new string exists, so a failed read leaves the caller's variant as it
    // was.
    VariantClear(value);
    value->vt = VT_BSTR;
    value->bstrVal = string;
    return S_OK;
}

HRESULT DevicePropertyBag::Write(LPCOLESTR, VARIANT*) { return E_ACCESSDENIED; }
