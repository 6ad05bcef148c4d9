// 128-bit identifiers for interfaces and classes, parsed at compile time from their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Holds a 128-bit identifier as fields in the order of its text, with the equality and the hash
// that an unordered map needs to use it as a key. MakeGuid builds one by checking the length and
// the dashes, then reading each group through Hex, which takes its digits from HexValue. A throw
// reached during constant evaluation stops the build; at run time it is an ordinary exception.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline constexpr GUID GUID_NULL{};

namespace guid_detail {
constexpr int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw "GUID text holds a character that is not a hex digit";
}
// Reads count digits from offset first, most significant first: "1F" gives 1, then 1 * 16 + 15 =
// 31. Up to 16 digits fit the result; callers here ask for 8 at most.
constexpr std::uint64_t Hex(const char* text, std::size_t first, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value * 16 + static_cast<std::uint64_t>(HexValue(text[first + i]));
    return value;
}
} // namespace guid_detail

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces. Used in constant
// expressions, a malformed text fails the build.
template <std::size_t N>
constexpr GUID MakeGuid(const char (&text)[N])
{
    // N counts the terminating null, so 36 characters give 37 and 38 give 39.
    static_assert(N == 37 || N == 39, "GUID text must be 36 characters, or 38 with braces");
    // Stepping over the opening brace lets both forms use the same offsets below.
    const char* t = text + (N == 39 ? 1 : 0);
    if (t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        throw "GUID text has its dashes in the wrong place";
    GUID g;
    g.Data1 = static_cast<std::uint32_t>(guid_detail::Hex(t, 0, 8));
    g.Data2 = static_cast<std::uint16_t>(guid_detail::Hex(t, 9, 4));
    g.Data3 = static_cast<std::uint16_t>(guid_detail::Hex(t, 14, 4));
    g.Data4[0] = static_cast<std::uint8_t>(guid_detail::Hex(t, 19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(guid_detail::Hex(t, 21, 2));
    // The last group starts after the dash at 23: i = 0 reads offsets 24 and 25, i = 5 reads 34
    // and 35.
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<std::uint8_t>(guid_detail::Hex(t, 24 + 2 * static_cast<std::size_t>(i), 2));
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& g);

// Covers the same fields as operator==, so equal identifiers hash alike; a field added to one must
// be added to the other.
struct GuidHash {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::uint64_t h = g.Data1;
        // Multiplication binds tighter than ^, so the earlier fields are scaled before the next is
        // mixed in, which makes their order count.
        h = h * 1000003u ^ g.Data2;
        h = h * 1000003u ^ g.Data3;
        for (auto b : g.Data4)
            h = h * 131u ^ b;
        return static_cast<std::size_t>(h);
    }
};
