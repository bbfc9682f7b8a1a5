// Basic COM-style types and result codes of the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using HRESULT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DOUBLE = double;
using FLOAT = float;
using BOOL = int32_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using DISPID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using SCODE = int32_t;
using DATE = double;

// All 16 bits are set, so bitwise NOT of VARIANT_TRUE gives VARIANT_FALSE: ~(-1) is 0. NOT of 1
// would give -2, which still tests as true.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
#ifndef TRUE
// TRUE is 1 while VARIANT_TRUE is -1, so test a BOOL or a VARIANT_BOOL against zero, not against
// each other. Where a TRUE macro already exists, both constants are left out, FALSE included.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

// Nothing is masked: sev must be 0 or 1, and fac and code must stay within their own bits, or they
// run into the neighbouring field. MAKE_HRESULT(1, 7, 14) gives 0x8007000E, the value of
// E_OUTOFMEMORY.
constexpr HRESULT MAKE_HRESULT(uint32_t sev, uint32_t fac, uint32_t code) {
  return static_cast<HRESULT>((sev << 31) | (fac << 16) | code);
}
// Severity is the top bit and therefore the sign, so S_FALSE (1) counts as success too.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr uint32_t HRESULT_CODE(HRESULT hr) { return static_cast<uint32_t>(hr) & 0xFFFFu; }
// The 13-bit mask drops the severity bit and the two bits below it: 0x80070057 shifts down to
// 0x8007 and leaves 7.
constexpr uint32_t HRESULT_FACILITY(HRESULT hr) { return (static_cast<uint32_t>(hr) >> 16) & 0x1FFFu; }
// Zero stays S_OK, and a value with its top bit set passes unchanged, so wrapping a failed HRESULT
// again does no harm. Other codes keep their low 16 bits under facility 7: 5 becomes 0x80070005,
// E_ACCESSDENIED.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t code) {
  return static_cast<int32_t>(code) <= 0
             ? static_cast<HRESULT>(code)
             : static_cast<HRESULT>((code & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

// Values from 0x80000000 up don't fit int32_t as positive numbers; the cast wraps them to negative
// ones, which is what FAILED tests.
#define VATOLBO_HR(x) static_cast<HRESULT>(static_cast<uint32_t>(x))
constexpr HRESULT S_OK = 0;
// A success code that isn't zero: a check for S_OK alone would take it for a failure.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = VATOLBO_HR(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = VATOLBO_HR(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = VATOLBO_HR(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = VATOLBO_HR(0x80070057u);
constexpr HRESULT E_NOINTERFACE = VATOLBO_HR(0x80004002u);
constexpr HRESULT E_POINTER = VATOLBO_HR(0x80004003u);
constexpr HRESULT E_HANDLE = VATOLBO_HR(0x80070006u);
constexpr HRESULT E_ABORT = VATOLBO_HR(0x80004004u);
constexpr HRESULT E_FAIL = VATOLBO_HR(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = VATOLBO_HR(0x80070005u);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = VATOLBO_HR(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = VATOLBO_HR(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = VATOLBO_HR(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = VATOLBO_HR(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = VATOLBO_HR(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = VATOLBO_HR(0x80020008u);
constexpr HRESULT DISP_E_EXCEPTION = VATOLBO_HR(0x80020009u);
constexpr HRESULT DISP_E_OVERFLOW = VATOLBO_HR(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = VATOLBO_HR(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = VATOLBO_HR(0x8002000Eu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = VATOLBO_HR(0x8002000Du);
constexpr HRESULT CLASS_E_NOAGGREGATION = VATOLBO_HR(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = VATOLBO_HR(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = VATOLBO_HR(0x80040154u);
constexpr HRESULT REGDB_E_READREGDB = VATOLBO_HR(0x80040150u);
constexpr HRESULT REGDB_E_WRITEREGDB = VATOLBO_HR(0x80040151u);
constexpr HRESULT CO_E_NOTINITIALIZED = VATOLBO_HR(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = VATOLBO_HR(0x80010106u);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = VATOLBO_HR(0x8002802Bu);
constexpr HRESULT CO_E_CLASSSTRING = VATOLBO_HR(0x800401F3u);
constexpr HRESULT CO_E_OBJNOTREG = VATOLBO_HR(0x800401FBu);
constexpr HRESULT CLASS_E_NOTLICENSED = VATOLBO_HR(0x80040112u);
constexpr HRESULT E_BOUNDS = VATOLBO_HR(0x8000000Bu);

// Win32 error codes used with HRESULT_FROM_WIN32 and returned by the registry.
using LSTATUS = int32_t;
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
// This is the memory code that maps to E_OUTOFMEMORY (14 is 0x0E); ERROR_NOT_ENOUGH_MEMORY maps to
// 0x80070008 instead.
constexpr uint32_t ERROR_OUTOFMEMORY = 14;
constexpr uint32_t ERROR_BADDB = 1009;
constexpr uint32_t ERROR_BADKEY = 1010;
constexpr uint32_t ERROR_CANTOPEN = 1011;
constexpr uint32_t ERROR_CANTREAD = 1012;
constexpr uint32_t ERROR_CANTWRITE = 1013;
constexpr uint32_t ERROR_KEY_DELETED = 1018;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_DATA = 13;
constexpr uint32_t ERROR_NOT_SUPPORTED = 50;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t ERROR_MORE_DATA = 234;
constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
constexpr uint32_t ERROR_UNSUPPORTED_TYPE = 1630;

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  // memcmp can't run in a constant expression, so compile-time comparisons take the
  // member-by-member path below.
  if (!std::is_constant_evaluated()) return std::memcmp(&a, &b, sizeof(GUID)) == 0;  // no padding
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
// The members add up to 4 + 2 + 2 + 8 = 16 bytes. Padding would make the size larger and stop the
// build here, before memcmp could compare indeterminate bytes.
static_assert(sizeof(GUID) == 16);
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }
constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_NULL = GUID_NULL;
constexpr CLSID CLSID_NULL = GUID_NULL;

// Class contexts of CoCreateInstance / CoGetClassObject. Every class here is
// in-process; the context is checked only for not being empty.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
// The contexts are single bits, so groups are made by OR: 0x1 | 0x2 is 0x3 here, and CLSCTX_SERVER
// is 0x15.
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Apartment models of CoInitializeEx.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
// The multithreaded model is the zero value, so it shows only as the absence of this bit; masking
// with COINIT_MULTITHREADED always yields 0.
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
