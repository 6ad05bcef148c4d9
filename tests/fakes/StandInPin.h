// A stand-in pin for graph tests: a direction, an optional peer, media types, and injectable faults.
#pragma once

#include <vector>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

class StandInPin final : public ComObject<IPin, IAMStreamConfig> {
public:
    explicit StandInPin(PIN_DIRECTION direction = PINDIR_OUTPUT) : m_direction(direction) {}

    // Marks the pin connected to peer (an empty peer disconnects it).
    void ConnectTo(ComPtr<IPin> peer) { m_peer = std::move(peer); }
    bool IsConnected() const { return static_cast<bool>(m_peer); }
    void AddMediaType(const MediaType& type) { m_types.push_back(type); }

    HRESULT connectedToStatus = S_OK; // a failure here is returned instead of the answer
    HRESULT queryDirectionStatus = S_OK;
    HRESULT enumMediaTypesStatus = S_OK;
    bool givesStreamConfig = true;     // whether the pin answers IAMStreamConfig
    std::vector<MediaType> formatsSet; // every SetFormat, in order
    int disconnectCalls = 0;

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** peer) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
    HRESULT NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

private:
    PIN_DIRECTION m_direction;
    ComPtr<IPin> m_peer;
    std::vector<MediaType> m_types;
};
