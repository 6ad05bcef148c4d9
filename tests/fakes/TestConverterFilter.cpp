// A stand-in converter for Render tests: takes one subtype, gives another, copies the bytes.
#include "TestConverterFilter.h"

#include "platform/media/graph/MediaSample.h"

// Relabels video from one subtype to another without touching the bytes. OutputFor is the single
// rule: GetOutputType offers its result and CheckTransform accepts nothing else, so the two cannot
// disagree.
TestConverterFilter::TestConverterFilter(const GUID& from, const GUID& to)
    : CTransformFilter(L"Test Converter", CLSID_TestConverter), m_from(from), m_to(to)
{
}

HRESULT TestConverterFilter::CheckInputType(const MediaType& in)
{
    return in->subtype == m_from ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestConverterFilter::CheckTransform(const MediaType& in, const MediaType& out)
{
    return MediaTypesEqual(out.get(), OutputFor(in).get()) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestConverterFilter::GetOutputType(const MediaType& in, int position, MediaType* out)
{
    // There is one output type, at position 0, so enumeration ends at position 1.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    *out = OutputFor(in);
    return S_OK;
}

HRESULT TestConverterFilter::SetTypes(const MediaType&, const MediaType&) { return S_OK; }

HRESULT TestConverterFilter::Transform(IMediaSample* in, IMediaSample* out) { return CopySample(in, out); }

MediaType TestConverterFilter::OutputFor(const MediaType& in) const
{
    MediaType type = in;
    type->subtype = m_to;
    return type;
}

ClassFactory TestConverterFilter::Factory(const GUID& from, const GUID& to)
{
    // Both GUIDs are captured by value because the factory outlives this call. The local reference
    // keeps the filter alive until QueryInterface has taken the caller's, and destroys it if the
    // query fails.
    return [from, to](REFIID iid, void** object) -> HRESULT {
        ComPtr<TestConverterFilter> made = MakeCom<TestConverterFilter>(from, to);
        return made->QueryInterface(iid, object);
    };
}
