// Arrays of numbers, strings and enum values: each element through the
// conversion of a single value, one separator character between elements.
#include <algorithm>
#include <type_traits>

#include "format/array_source.h"
#include "format/formatted_io.h"
#include "format/text_scan.h"
#include "format/write_sink.h"
#include "platform/bstr.h"

namespace {

// The SAFEARRAY element type of each member; VT_EMPTY where a member has no
// SAFEARRAY form (narrow strings).
template <class T>
constexpr VARTYPE ElementType() {
  if constexpr (std::is_same_v<T, uint8_t>) return VT_UI1;
  else if constexpr (std::is_same_v<T, int16_t>) return VT_I2;
  else if constexpr (std::is_same_v<T, int32_t>) return VT_I4;
  else if constexpr (std::is_same_v<T, int64_t>) return VT_I8;
  else if constexpr (std::is_same_v<T, float>) return VT_R4;
  else if constexpr (std::is_same_v<T, double>) return VT_R8;
  else if constexpr (std::is_same_v<T, BSTR>) return VT_BSTR;
  else return VT_EMPTY;
}

// Runs the steps every array member shares; `writeElement(spec, element)`
// writes one element.
template <class T, class WriteElement>
HRESULT WriteArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args, WriteElement writeElement) {
  // Values for '*' stand before the array in the argument list, so they must be taken first.
  HRESULT hr = CFormattedIo::SubstituteStarArguments(&specifier, args, nullptr);
  if (FAILED(hr)) return hr;
  // -1 stands for a count the specifier does not give; the tests below rely on it being negative.
  int32_t count = -1;
  std::string separators;
  if (FAILED(hr = CFormattedIo::ParseArraySpec(&specifier, &count, &separators))) return hr;
  // Only the first separator character is used, and a comma when there is none.
  char separator = separators.empty() ? ',' : separators[0];
  ArraySource source;
  int64_t elements = 0;
  // "$S" says that the argument is a SAFEARRAY rather than a plain pointer. The search starts at 1
  // to pass over the '%'.
  if (specifier.find("$S", 1) != std::string::npos) {
    if constexpr (ElementType<T>() == VT_EMPTY) {
      // Narrow strings have no SAFEARRAY element type, so the combination is refused before the
      // array argument is taken.
      return E_UNEXPECTED;
    } else {
      if (FAILED(hr = source.TakeSafeArray(args, sizeof(T), ElementType<T>(), true))) return hr;
      // The marker has done its work and must be gone before the specifier reaches the conversion
      // of a single value.
      EraseAll(&specifier, "$S");
      // The count can only shorten the array: with 4 elements, a count of 3 writes 3, a count of
      // 10 writes 4, and 0 or no count writes all 4.
      elements = count <= 0 ? source.Size() : std::min<int64_t>(count, source.Size());
    }
  } else {
    // A plain pointer carries no length, so the count is required here. A count of 0 is valid and
    // writes nothing.
    if (count < 0) return E_UNEXPECTED;
    if (FAILED(hr = source.TakePointer<T>(args))) return hr;
    elements = count;
  }
  const T* data = source.Data<T>();
  for (int64_t i = 0; i < elements && SUCCEEDED(hr); ++i) {
    hr = writeElement(specifier, data[i]);
    // The separator goes out only when another element follows, so 3 elements get 2 separators and
    // a single one gets none.
    if (SUCCEEDED(hr) && i + 1 < elements) hr = buffer->Write(separator, false);
  }
  // The unlock runs after a failed write too, but its own error is returned only when the writing
  // succeeded.
  HRESULT unlocked = source.Unlock();
  return SUCCEEDED(hr) && FAILED(unlocked) ? unlocked : hr;
}

}  // namespace

template <class T>
HRESULT CFormattedIo::WriteNumberArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args, bool) {
  // The element type is settled at compile time: float elements have a writer of their own, the
  // other types share WriteNumber.
  return WriteArray<T>(buffer, std::move(specifier), args, [buffer](const std::string& spec, T value) {
    if constexpr (std::is_same_v<T, float>) {
      return WriteFloatElement(buffer, spec, value);
    } else {
      return WriteNumber(buffer, spec, value);
    }
  });
}

template <class T>
HRESULT CFormattedIo::WriteStringArray(IIoBuffer* buffer, std::string specifier, ArgCursor& args) {
  // Elements come by reference, so the std::string case formats the caller's strings without
  // copying them.
  return WriteArray<T>(buffer, std::move(specifier), args, [buffer](const std::string& spec, const T& value) {
    if constexpr (std::is_same_v<T, BSTR>) {
      return WriteWideString(buffer, spec, value, false);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return WriteNarrowString(buffer, spec, value, false);
    } else {
      return WriteText(buffer, spec, value, false);
    }
  });
}

template <class T>
HRESULT CFormattedIo::WriteEnumArray(IIoBuffer* buffer, IEnumFormatter* enums, std::string specifier,
                                     ArgCursor& args, std::string_view typeName) {
  // Checked before WriteArray takes any argument.
  if (!enums) return E_INVALIDARG;
  // `typeName` is only a view, which is enough because the lambda runs entirely within this call.
  // Values are widened to int32_t with their sign, so a 16-bit -1 stays -1.
  return WriteArray<T>(buffer, std::move(specifier), args,
                       [buffer, enums, typeName](const std::string& spec, T value) {
                         return WriteEnumValue(buffer, enums, spec, typeName, static_cast<int32_t>(value), false);
                       });
}

// The template bodies are visible in this file alone, so other files can link only to the element
// types listed here; a new type needs its own line.
template HRESULT CFormattedIo::WriteNumberArray<uint8_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteNumberArray<int16_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteNumberArray<int32_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteNumberArray<int64_t>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteNumberArray<float>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteNumberArray<double>(IIoBuffer*, std::string, ArgCursor&, bool);
template HRESULT CFormattedIo::WriteStringArray<BSTR>(IIoBuffer*, std::string, ArgCursor&);
template HRESULT CFormattedIo::WriteStringArray<std::string>(IIoBuffer*, std::string, ArgCursor&);
template HRESULT CFormattedIo::WriteStringArray<const char*>(IIoBuffer*, std::string, ArgCursor&);
// The int16_t form serves VARIANT_BOOL arrays, whose elements are two bytes wide; the other enum
// arrays use int32_t.
template HRESULT CFormattedIo::WriteEnumArray<int16_t>(IIoBuffer*, IEnumFormatter*, std::string, ArgCursor&,
                                                       std::string_view);
template HRESULT CFormattedIo::WriteEnumArray<int32_t>(IIoBuffer*, IEnumFormatter*, std::string, ArgCursor&,
                                                       std::string_view);
