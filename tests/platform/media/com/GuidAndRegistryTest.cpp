// Identifier parsing, status helpers and creation through the class registry.
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/com/ComObject.h"
#include "platform/media/com/Variant.h"

#include <gtest/gtest.h>

namespace {
// Checks the basics that COM-style creation rests on: identifiers parsed from text, status codes,
// the class registry and variants. WidgetThing is registered under kWidgetClass and created
// through CoCreateInstance, and its registration is process-wide state that the registry test must
// undo itself.
struct IWidgetThing : IUnknown {
    static constexpr IID kIid = MakeGuid("{0B0C2A61-55E4-4F37-8A1B-0C0D0E0F1011}");
    using BaseInterface = IUnknown;
};
class WidgetThing : public ComObject<IWidgetThing> {};
constexpr CLSID kWidgetClass = MakeGuid("0B0C2A61-55E4-4F37-8A1B-0C0D0E0F1012");
} // namespace

TEST(Guid, ParsesTextAtCompileTimeWithOrWithoutBraces)
{
    constexpr GUID g = MakeGuid("05589F80-C356-11CE-BF01-00AA0055595A");
    static_assert(g.Data1 == 0x05589F80u && g.Data2 == 0xC356 && g.Data3 == 0x11CE);
    // The last two groups of the text fill Data4 in reading order, so BF01 gives bytes 0 and 1,
    // and the closing 5A is byte 7.
    static_assert(g.Data4[0] == 0xBF && g.Data4[1] == 0x01 && g.Data4[7] == 0x5A);
    static_assert(MakeGuid("{05589F80-C356-11CE-BF01-00AA0055595A}") == g);
    EXPECT_EQ(GuidToString(g), "{05589F80-C356-11CE-BF01-00AA0055595A}");
}

TEST(Status, ErrnoBecomesAFailureOfTheSystemFacility)
{
    EXPECT_EQ(HresultFromErrno(2), MakeStatus(0x80070002u));
    // The low 16 bits of the code survive: 0x12345 becomes 0x2345 under the 0x8007 prefix. Zero is
    // passed through as success instead of becoming 0x80070000.
    EXPECT_EQ(HRESULT_FROM_WIN32(0x12345), MakeStatus(0x80072345u));
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_TRUE(FAILED(E_OUTOFMEMORY));
    EXPECT_TRUE(SUCCEEDED(VFW_S_NO_MORE_ITEMS));
}

TEST(ClassRegistry, CreatesRegisteredClassesAndOverridesRestoreTheOriginal)
{
    ComPtr<IWidgetThing> thing;
    EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, IWidgetThing::kIid, thing.put_void()),
              REGDB_E_CLASSNOTREG);
    class_registry::Register(kWidgetClass, class_registry::FactoryOf<WidgetThing>());
    ASSERT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, IWidgetThing::kIid, thing.put_void()),
              S_OK);
    EXPECT_TRUE(thing);
    {
        // A null factory makes the class look unregistered until the scope ends, when the
        // WidgetThing factory is back.
        class_registry::ScopedOverride missing(kWidgetClass, nullptr);
        EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, IWidgetThing::kIid, thing.put_void()),
                  REGDB_E_CLASSNOTREG);
    }
    EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_INPROC_SERVER, IWidgetThing::kIid, thing.put_void()),
              S_OK);
    // A non-null outer object asks for aggregation, which is refused.
    ComPtr<IUnknown> outer = thing;
    EXPECT_EQ(CoCreateInstance(kWidgetClass, outer.get(), CLSCTX_INPROC_SERVER, IWidgetThing::kIid, thing.put_void()),
              CLASS_E_NOAGGREGATION);
    // Without this, a repeated run in the same process would find the class registered at its
    // first check.
    class_registry::Unregister(kWidgetClass);
}

TEST(Variant, ClearFreesTheStringAndEmptiesTheValue)
{
    VARIANT v;
    VariantInit(&v);
    // VariantClear goes by vt, so the type must be set for the string to be freed.
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(L"HD Webcam");
    EXPECT_STREQ(v.bstrVal, L"HD Webcam");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}
