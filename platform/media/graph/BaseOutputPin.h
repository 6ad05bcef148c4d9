// CBaseOutputPin: an output pin: allocator negotiation and delivery to the connected input pin.
#pragma once

#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/BasePin.h"

// An output pin that delivers samples to an IMemInputPin through an allocator both agree on.
class CBaseOutputPin : public CBasePin {
public:
    CBaseOutputPin(LPCWSTR objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName);

    // Sizes the buffers: props holds the downstream pin's requirements (zeroes where it has
    // none, cbAlign at least 1); call allocator->SetProperties and check what it granted.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    // The allocator negotiation: the downstream requirements, the downstream allocator else a
    // new memory allocator, DecideBufferSize, then NotifyAllocator. Sets m_pAllocator.
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
    // A new memory allocator (hands out a reference).
    virtual HRESULT InitAllocator(IMemAllocator** allocator);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Commits the allocator.
    HRESULT Active() override;
    // Decommits the allocator, which wakes a thread waiting for a sample.
    HRESULT Inactive() override;

    // An empty sample from the allocator (hands out a reference); flags as GetBuffer.
    virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
    // Hands the sample to the connected input pin; its status (S_FALSE or a failure means
    // the receiver wants no more samples).
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Output pins take no connection and no stream calls.
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    IMemAllocator* Allocator() const { return m_pAllocator.get(); }

protected:
    ComPtr<IMemAllocator> m_pAllocator;
    ComPtr<IMemInputPin> m_pInputPin;
};
