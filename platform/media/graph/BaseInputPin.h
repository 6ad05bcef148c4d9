// CBaseInputPin: an input pin: the allocator it offers or is given, and the streaming state checks.
#pragma once

#include <atomic>

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/BasePin.h"

// An input pin that receives samples. Receive checks the state; derived pins call the base
// first and then work on the sample (on the upstream streaming thread).
class CBaseInputPin : public CBasePin, public IMemInputPin {
public:
    CBaseInputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }

    // Hands out the pin's allocator (a new memory allocator the first time).
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    // Keeps the allocator the upstream pin chose.
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // S_OK when the sample may be processed; VFW_E_WRONG_STATE when stopped, S_FALSE when
    // flushing or after end of stream.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override;

    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    IMemAllocator* Allocator() const { return m_pAllocator.get(); }

protected:
    // The state check that Receive makes, for derived pins that replace Receive.
    HRESULT CheckStreaming();
    // Neither flushing nor at the end of the stream: as each run, stop and flush leaves the pin.
    void ClearStreamState();

    ComPtr<IMemAllocator> m_pAllocator;
    std::atomic<bool> m_bAtEndOfStream{false};
};
