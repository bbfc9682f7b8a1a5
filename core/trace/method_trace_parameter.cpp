/*
 * Turns one parameter of a traced call into attributes and child elements of the trace writer. The
 * constructors store a scalar in a VARIANT whose type tag names the member in use, or keep an
 * array pointer beside it, and Write later picks the form. References are followed only when the
 * text is made, so the caller's variable must still exist at that point. Scalars and array
 * elements share one path, with a table supplying the type names.
 */
#include "core/trace/method_trace_parameter.h"

#include <charconv>

#include "core/trace/trace_writer.h"
#include "platform/bstr.h"
#include "platform/safearray.h"
#include "platform/text_codec.h"

namespace {

constexpr std::string_view kUnknown = "(unknown)";

struct TypeName {
  VARTYPE type;
  std::string_view name;
};

// ValueText has its own list of types, and the two must agree: a type added only there would show
// its value beside the DataType "(unknown)". VT_EMPTY and VT_NULL have no row, so an empty VARIANT
// is written as "(empty)" with that DataType.
constexpr TypeName kTypeNames[] = {
    {VT_I1, "Char"},       {VT_UI1, "Byte"},        {VT_I2, "Int16"},        {VT_UI2, "UInt16"},
    {VT_I4, "Int32"},      {VT_INT, "Int32"},       {VT_UI4, "UInt32"},      {VT_I8, "Int64"},
    {VT_UI8, "UInt64"},    {VT_R4, "Single"},       {VT_R8, "Double"},       {VT_BSTR, "String"},
    {VT_BOOL, "Boolean"},  {VT_DISPATCH, "IDispatch"}, {VT_UNKNOWN, "IUnknown"}, {VT_VARIANT, "VARIANT"},
};

std::string_view KnownTypeName(VARTYPE type) {
  for (const auto& row : kTypeNames)
    if (row.type == type) return row.name;
  // An empty view means that no row matched; DataTypeName tests for it.
  return {};
}

template <class T>
std::string Decimal(T value) {
  // The longest 64-bit decimal, -9223372036854775808, takes 20 characters, so the conversion
  // cannot run out of room and its error code is not checked. to_chars adds no terminator, hence
  // the end pointer. It also treats a char as a number: 65 gives "65", not "A".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// printf's "%.15g".
std::string Real(double value) {
  // Fifteen significant digits with sign, point and exponent fit easily. A Single is widened
  // first, so 0.1f appears as 0.100000001490116.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
  return std::string(text, end);
}

const char* DirectionText(TraceDirection direction) {
  switch (direction) {
    case TraceDirection::In: return "In";
    case TraceDirection::Out: return "Out";
    case TraceDirection::InOut: return "InOut";
  }
  return "In";
}

// The value of a VARIANT as the trace shows it; a value by reference is read
// through its reference.
std::string ValueText(const VARIANT& v) {
  // The reference bit is split off so that one case serves both forms: VT_I4 reads lVal, VT_I4 |
  // VT_BYREF reads through plVal.
  const bool byRef = (v.vt & VT_BYREF) != 0;
  const VARTYPE type = v.vt & static_cast<VARTYPE>(~VT_BYREF);
  // Tested before the switch because the cases below dereference without a check. An out pointer
  // passed as null therefore shows the same text as VT_NULL.
  if (byRef && v.byref == nullptr) return "(null)";
  switch (type) {
    case VT_EMPTY: return "(empty)";
    case VT_NULL: return "(null)";
    case VT_I1: return Decimal(byRef ? *v.pcVal : v.cVal);
    case VT_UI1: return Decimal(byRef ? *v.pbVal : v.bVal);
    case VT_I2: return Decimal(byRef ? *v.piVal : v.iVal);
    case VT_UI2: return Decimal(byRef ? *v.puiVal : v.uiVal);
    case VT_I4: return Decimal(byRef ? *v.plVal : v.lVal);
    case VT_INT: return Decimal(byRef ? *v.pintVal : v.intVal);
    case VT_UI4: return Decimal(byRef ? *v.pulVal : v.ulVal);
    case VT_I8: return Decimal(byRef ? *v.pllVal : v.llVal);
    case VT_UI8: return Decimal(byRef ? *v.pullVal : v.ullVal);
    case VT_R4: return Real(static_cast<double>(byRef ? *v.pfltVal : v.fltVal));
    case VT_R8: return Real(byRef ? *v.pdblVal : v.dblVal);
    case VT_BSTR: {
      const BSTR text = byRef ? *v.pbstrVal : v.bstrVal;
      return Utf16ToUtf8(BstrView(text));
    }
    case VT_BOOL: return (byRef ? *v.pboolVal : v.boolVal) != 0 ? "true" : "false";
    // The pointer is neither followed nor called, so a null interface pointer reads the same as a
    // valid one.
    case VT_DISPATCH:
    case VT_UNKNOWN: return "(interface)";
    case VT_VARIANT: return "(variant)";
    default: return std::string(kUnknown);
  }
}

}  // namespace

MethodTraceParameter::MethodTraceParameter(std::string_view name, VARTYPE type, TraceDirection direction)
    : name_(name), direction_(direction) {
  // VariantInit sets the tag to VT_EMPTY, so the real type has to be stored after it.
  VariantInit(&value_);
  value_.vt = type;
}

// The type and the member must belong together, since ValueText chooses what to read by the tag
// alone: VT_I4 with dblVal would print part of a double. Only the pointer or number is stored;
// strings stay the caller's.
template <class T>
MethodTraceParameter::MethodTraceParameter(std::string_view name, VARTYPE type, T VARIANT::*member, T value)
    : MethodTraceParameter(name, type, (type & VT_BYREF) ? TraceDirection::Out : TraceDirection::In) {
  value_.*member = value;
}

MethodTraceParameter::MethodTraceParameter(std::string_view name, BYTE value)
    : MethodTraceParameter(name, VT_UI1, &VARIANT::bVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, VARIANT_BOOL value)
    : MethodTraceParameter(name, VT_BOOL, &VARIANT::boolVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, LONG value)
    : MethodTraceParameter(name, VT_I4, &VARIANT::lVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, DOUBLE value)
    : MethodTraceParameter(name, VT_R8, &VARIANT::dblVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, LONGLONG value)
    : MethodTraceParameter(name, VT_I8, &VARIANT::llVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, BSTR value)
    : MethodTraceParameter(name, VT_BSTR, &VARIANT::bstrVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, SAFEARRAY* value)
    : MethodTraceParameter(name, VT_EMPTY, TraceDirection::In) {
  inArray_ = value;
  // Tells a null array from a scalar: Write then gives NumDims "0" instead of the value "(empty)".
  isArray_ = true;
}

MethodTraceParameter::MethodTraceParameter(std::string_view name, BYTE* value)
    : MethodTraceParameter(name, VT_UI1 | VT_BYREF, &VARIANT::pbVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, VARIANT_BOOL* value)
    : MethodTraceParameter(name, VT_BOOL | VT_BYREF, &VARIANT::pboolVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, LONG* value)
    : MethodTraceParameter(name, VT_I4 | VT_BYREF, &VARIANT::plVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, DOUBLE* value)
    : MethodTraceParameter(name, VT_R8 | VT_BYREF, &VARIANT::pdblVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, LONGLONG* value)
    : MethodTraceParameter(name, VT_I8 | VT_BYREF, &VARIANT::pllVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, BSTR* value)
    : MethodTraceParameter(name, VT_BSTR | VT_BYREF, &VARIANT::pbstrVal, value) {}
MethodTraceParameter::MethodTraceParameter(std::string_view name, SAFEARRAY** value)
    : MethodTraceParameter(name, VT_EMPTY, TraceDirection::Out) {
  outArray_ = value;
  // A null reference leaves both pointers null, and the flag below still sends Write to the array
  // form.
  inArray_ = value ? *value : nullptr;
  isArray_ = true;
}

MethodTraceParameter MethodTraceParameter::Int16(std::string_view name, SHORT value) {
  return MethodTraceParameter(name, VT_I2, &VARIANT::iVal, value);
}

MethodTraceParameter MethodTraceParameter::Int16Out(std::string_view name, SHORT* value) {
  return MethodTraceParameter(name, VT_I2 | VT_BYREF, &VARIANT::piVal, value);
}

// The trace shows "(interface)" whenever `value` itself is not null, even if the call stored no
// interface there.
MethodTraceParameter MethodTraceParameter::InterfaceOut(std::string_view name, IUnknown** value) {
  return MethodTraceParameter(name, VT_UNKNOWN | VT_BYREF, &VARIANT::ppunkVal, value);
}

MethodTraceParameter MethodTraceParameter::Scalar(std::string_view name, const VARIANT& value,
                                                  TraceDirection direction) {
  // VT_EMPTY is a placeholder that the next line replaces. The direction comes from the caller
  // here and is not derived from VT_BYREF.
  MethodTraceParameter p(name, VT_EMPTY, direction);
  p.value_ = value;
  return p;
}

void MethodTraceParameter::Write(CTraceWriter& writer) const {
  writer.WriteAttribute("Name", name_);
  writer.WriteAttribute("Direction", DirectionText(direction_));
  // Dereferenced now, not at construction, so an array that the call created or replaced is the
  // one written.
  if (outArray_)
    WriteArrayValue(writer, *outArray_);
  else if (isArray_)
    WriteArrayValue(writer, inArray_);
  else
    WriteScalarValue(writer, value_);
}

void MethodTraceParameter::WriteArrayValue(CTraceWriter& writer, SAFEARRAY* array) {
  if (!array) {
    writer.WriteAttribute("NumDims", "0");
    return;
  }
  writer.WriteAttribute("NumDims", Decimal(static_cast<int>(array->cDims)));
  // In the order the descriptor keeps them: the last dimension first.
  std::string sizes;
  // An array whose first dimension has 2 elements and whose second has 3 gives "3,2".
  for (USHORT d = 0; d < array->cDims; ++d) {
    if (d > 0) sizes += ',';
    sizes += Decimal(array->rgsabound[d].cElements);
  }
  writer.WriteAttribute("DimSizes", sizes);
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(array, &type))) return;
  writer.WriteAttribute("DataType", DataTypeName(type, true));

  // The loop below passes a single index, which addresses an element only in a one-dimensional
  // array. Others end with their sizes and type.
  if (array->cDims != 1 || !writer.GetTraceArray()) return;
  const int64_t limit = writer.GetTraceArraySizeMax();
  const int64_t count = array->rgsabound[0].cElements;
  if (FAILED(SafeArrayLock(array))) return;
  // Declared after the lock succeeded, so a refused lock is not released. It unlocks on the early
  // break too, and when building a text throws.
  struct Unlock {
    SAFEARRAY* array;
    ~Unlock() { SafeArrayUnlock(array); }
  } unlock{array};
  // With 10 elements and a limit of 4, indices 0 to 3 are written; a limit of 0 writes none.
  for (int64_t i = 0; i < count && i < limit; ++i) {
    // Indices count from 0 whatever the lower bound; the first index
    // outside the array ends the list.
    const LONG index = static_cast<LONG>(i);
    void* element = nullptr;
    if (FAILED(SafeArrayPtrOfIndex(array, &index, &element)) || !element) break;
    // An element of another type is shown through a reference to it.
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = type | VT_BYREF;
    reference.byref = element;
    writer.StartElement("Element", true);
    // A VARIANT element is passed as itself, so its own type and value appear; through a reference
    // it would read only "(variant)".
    WriteScalarValue(writer, type == VT_VARIANT ? *static_cast<const VARIANT*>(element) : reference);
    writer.EndElement(true);
  }
}

void MethodTraceParameter::WriteScalarValue(CTraceWriter& writer, const VARIANT& value) {
  writer.WriteAttribute("Value", ValueText(value));
  writer.WriteAttribute("DataType", DataTypeName(value.vt, false));
}

std::string MethodTraceParameter::DataTypeName(VARTYPE type, bool isArray) {
  // Only the reference bit is removed: LONG and LONG* both give "Int32", while a tag that still
  // carries VT_ARRAY finds no row.
  const std::string_view name = KnownTypeName(type & static_cast<VARTYPE>(~VT_BYREF));
  if (name.empty()) return std::string(kUnknown);
  std::string text(name);
  if (isArray) text += "[]";
  return text;
}
