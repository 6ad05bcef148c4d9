// A stand-in converter for Render tests: takes one subtype, gives another, copies the bytes.
#pragma once

#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/TransformFilter.h"

inline constexpr CLSID CLSID_TestConverter = MakeGuid("6A4E39A2-7F0B-4C55-9D2E-0B1C2D3E4F52");

// Its one output type is the input's with the subtype changed; each sample's bytes pass as they are.
class TestConverterFilter final : public CTransformFilter {
public:
    TestConverterFilter(const GUID& from, const GUID& to);

    HRESULT CheckInputType(const MediaType& in) override;
    HRESULT CheckTransform(const MediaType& in, const MediaType& out) override;
    HRESULT GetOutputType(const MediaType& in, int position, MediaType* out) override;
    HRESULT SetTypes(const MediaType& in, const MediaType& out) override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;

    // A factory for the class registry that makes converters from one subtype to another.
    static ClassFactory Factory(const GUID& from, const GUID& to);

private:
    ~TestConverterFilter() override = default;
    MediaType OutputFor(const MediaType& in) const;

    GUID m_from;
    GUID m_to;
};
