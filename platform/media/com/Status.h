// Status codes of the media platform: 32-bit signed, negative on failure.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

// Turns a status written as its 32-bit pattern into the signed type. A set top bit makes the
// result negative, which is what SUCCEEDED and FAILED test: 0x80004005 becomes -2147467259, a
// failure.
inline constexpr HRESULT MakeStatus(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
// A success that is not zero, so it passes SUCCEEDED. Compare with S_OK to tell them apart, as
// when an enumerator's Next hands out fewer items than asked.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeStatus(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeStatus(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeStatus(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeStatus(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeStatus(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeStatus(0x8000FFFFu);
// This code and the next two have the form HRESULT_FROM_WIN32 makes, here from 5, 14 and 87, so a
// wrapped system error with one of those numbers compares equal to them.
inline constexpr HRESULT E_ACCESSDENIED = MakeStatus(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeStatus(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeStatus(0x80070057u);
// CoCreateInstance gives this both for a class with no factory and for a context without the
// in-process bit.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeStatus(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeStatus(0x80040110u);

// Media graph statuses.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = MakeStatus(0x00040103u);
// The top bit is clear, so this counts as success; a caller that needs the state change finished
// must compare for it explicitly.
inline constexpr HRESULT VFW_S_STATE_INTERMEDIATE = MakeStatus(0x00040237u);
// The failures from here on are not in numeric order, so search the whole list before giving a new
// one a value.
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeStatus(0x80040200u);
inline constexpr HRESULT VFW_E_NEED_OWNER = MakeStatus(0x80040201u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeStatus(0x80040204u);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = MakeStatus(0x8004020Au);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeStatus(0x80040209u);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = MakeStatus(0x8004020Fu);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MakeStatus(0x80040210u);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = MakeStatus(0x80040211u);
inline constexpr HRESULT VFW_E_SIZENOTSET = MakeStatus(0x80040212u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeStatus(0x80040207u);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeStatus(0x80040208u);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeStatus(0x8004022Au);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeStatus(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeStatus(0x80040217u);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeStatus(0x80040218u);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MakeStatus(0x80040224u);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeStatus(0x80040227u);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = MakeStatus(0x8004023Du);
inline constexpr HRESULT VFW_E_RUNTIME_ERROR = MakeStatus(0x8004020Bu);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeStatus(0x8004020Du);
inline constexpr HRESULT VFW_E_BADALIGN = MakeStatus(0x8004020Eu);
inline constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = MakeStatus(0x80040203u);
inline constexpr HRESULT VFW_E_TIMEOUT = MakeStatus(0x8004022Eu);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeStatus(0x80040249u);
inline constexpr HRESULT VFW_E_NO_CLOCK = MakeStatus(0x80040213u);

// Tests the sign only, so S_FALSE and the VFW_S codes pass as well as S_OK.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A system error number as a failure of the operating-system facility:
// 0x80070000 with the code's low 16 bits.
inline constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t code)
{
    // Zero is handled apart because adding the prefix would turn "no error" into the failure
    // 0x80070000. Otherwise 2 gives 0x80070002, and bits above the low 16 are dropped: 0x10005
    // gives the same status as 5.
    return code == 0 ? S_OK : MakeStatus(0x80070000u | (code & 0xFFFFu));
}
// The errno number is wrapped as it stands, with no translation: 2 gives 0x80070002, and 0 gives
// S_OK.
inline constexpr HRESULT HresultFromErrno(int err) { return HRESULT_FROM_WIN32(static_cast<std::uint32_t>(err)); }
