// A stand-in converter for Render tests: takes one subtype, gives another, copies the bytes.
#pragma once

#include <memory>

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/graph/BaseFilter.h"
#include "platform/media/graph/BaseInputPin.h"
#include "platform/media/graph/BaseOutputPin.h"

inline constexpr CLSID CLSID_TestConverter = MakeGuid("6A4E39A2-7F0B-4C55-9D2E-0B1C2D3E4F52");

class TestConverterFilter final : public CBaseFilter {
public:
    class InPin final : public CBaseInputPin {
    public:
        InPin(TestConverterFilter* filter, HRESULT* phr);
        HRESULT CheckMediaType(const MediaType* type) override;
        HRESULT Receive(IMediaSample* sample) override;
        HRESULT EndOfStream() override;

    private:
        TestConverterFilter* m_converter;
    };

    class OutPin final : public CBaseOutputPin {
    public:
        OutPin(TestConverterFilter* filter, HRESULT* phr);
        HRESULT CheckMediaType(const MediaType* type) override;
        HRESULT GetMediaType(int position, MediaType* type) override;
        HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;

    private:
        TestConverterFilter* m_converter;
    };

    TestConverterFilter(const GUID& from, const GUID& to);

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // A factory for the class registry that makes converters from one subtype to another.
    static ClassFactory Factory(const GUID& from, const GUID& to);

private:
    ~TestConverterFilter() override;
    MediaType OutputType();

    CCritSec m_lock;
    GUID m_from;
    GUID m_to;
    std::unique_ptr<InPin> m_in;
    std::unique_ptr<OutPin> m_out;
};
