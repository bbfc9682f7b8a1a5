// One parameter of a traced COM call.
//
// A record holds no copy of the caller's data and allocates nothing: an In
// value is written when the call begins, an Out value is read through its
// reference when the call ends. The name must outlive the call (members
// pass literals).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "platform/variant.h"

class CTraceWriter;
struct IUnknown;
struct SAFEARRAY;

enum class TraceDirection : int32_t { In = 0, Out = 1, InOut = 2 };

class MethodTraceParameter {
 public:
  MethodTraceParameter(std::string_view name, BYTE value);
  MethodTraceParameter(std::string_view name, VARIANT_BOOL value);  // a boolean
  MethodTraceParameter(std::string_view name, LONG value);
  MethodTraceParameter(std::string_view name, DOUBLE value);
  MethodTraceParameter(std::string_view name, LONGLONG value);
  MethodTraceParameter(std::string_view name, BSTR value);
  MethodTraceParameter(std::string_view name, SAFEARRAY* value);

  MethodTraceParameter(std::string_view name, BYTE* value);
  MethodTraceParameter(std::string_view name, VARIANT_BOOL* value);  // a boolean
  MethodTraceParameter(std::string_view name, LONG* value);
  MethodTraceParameter(std::string_view name, DOUBLE* value);
  MethodTraceParameter(std::string_view name, LONGLONG* value);
  MethodTraceParameter(std::string_view name, BSTR* value);
  MethodTraceParameter(std::string_view name, SAFEARRAY** value);

  // 16-bit integers (register values) share their C++ type with
  // VARIANT_BOOL; these trace them as integers.
  static MethodTraceParameter Int16(std::string_view name, SHORT value);
  static MethodTraceParameter Int16Out(std::string_view name, SHORT* value);
  // An interface pointer that the call hands out.
  static MethodTraceParameter InterfaceOut(std::string_view name, IUnknown** value);
  // Any scalar; Out and InOut values are given by reference (VT_BYREF).
  static MethodTraceParameter Scalar(std::string_view name, const VARIANT& value, TraceDirection direction);

  std::string_view Name() const { return name_; }
  TraceDirection Direction() const { return direction_; }
  bool IsIn() const { return direction_ != TraceDirection::Out; }
  bool IsOut() const { return direction_ != TraceDirection::In; }

  // Writes the attributes and children of the "Parameter" element whose
  // start tag is open.
  void Write(CTraceWriter& writer) const;
  static void WriteArrayValue(CTraceWriter& writer, SAFEARRAY* array);
  static void WriteScalarValue(CTraceWriter& writer, const VARIANT& value);
  // The DataType text of a type (by reference or not); "[]" follows for
  // arrays of known types.
  static std::string DataTypeName(VARTYPE type, bool isArray);

 private:
  MethodTraceParameter(std::string_view name, VARTYPE type, TraceDirection direction);
  // A value of the given type in the given member; by reference means Out.
  template <class T>
  MethodTraceParameter(std::string_view name, VARTYPE type, T VARIANT::*member, T value);

  std::string_view name_;
  VARIANT value_;
  SAFEARRAY* inArray_ = nullptr;
  SAFEARRAY** outArray_ = nullptr;
  TraceDirection direction_;
  bool isArray_ = false;
};
