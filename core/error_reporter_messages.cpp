// The one-per-message operations of the driver's reporter: each a fixed
// report of its message with its inserts.
#include "core/error_reporter.h"
#include "core/insert_text.h"
#include "platform/text_codec.h"

using R = CVarndelTolboErrorReporter;
using SV = std::string_view;

// The single insert comes from TakeThreadErrorDescription, not from the caller, whose detail
// travels apart from the inserts.
HRESULT R::ReportIoError(SV detail) {
  return ReportDetail(msg::kIoError, detail, {TakeThreadErrorDescription()});
}
HRESULT R::ReportIoTimeout(SV detail) {
  return ReportDetail(msg::kIoTimeout, detail, {TakeThreadErrorDescription()});
}
HRESULT R::ReportModelNotSupported(SV feature, SV detail) {
  return ReportDetail(msg::kModelNotSupported, detail, {feature});
}
HRESULT R::ReportMethodNotSupported(SV method, SV detail) {
  return ReportDetail(msg::kMethodNotSupported, detail, {method});
}
// Supplies CurrentMethod() as the method name and leaves the choice of message to
// ReportMethodNotSupported, so both forms report alike.
HRESULT R::ReportCurrentMethodNotSupported(SV detail) {
  return ReportMethodNotSupported(CurrentMethod(), detail);
}
HRESULT R::ReportPropertyNotSupported(SV property, SV detail) {
  return ReportDetail(msg::kPropertyNotSupported, detail, {property});
}
// The property insert is CurrentMethod() here too: no separate property name is looked up, so the
// message shows whatever that call returns.
HRESULT R::ReportCurrentPropertyNotSupported(SV detail) {
  return ReportPropertyNotSupported(CurrentMethod(), detail);
}
// FormatBoolInsert returns a view of a string literal, so no buffer has to be kept alive for the
// call.
HRESULT R::ReportInvalidValueBool(SV method, SV parameter, bool value, SV detail) {
  return ReportInvalidValue(method, parameter, FormatBoolInsert(value), detail);
}
// The formatted std::string is a temporary that lives until the whole return expression ends, so
// the view of it stays valid during ReportInvalidValue. For value 5 and format "%3d" the value
// insert is two spaces and a 5.
HRESULT R::ReportInvalidValueInteger(SV method, SV parameter, int32_t value, SV format,
                                     SV detail) {
  return ReportInvalidValue(method, parameter, FormatIntegerInsert(format, value), detail);
}
// A format that is not one real conversion still gives a usable insert: 0.25 with "%d" is printed
// as 0.25.
HRESULT R::ReportInvalidValueReal(SV method, SV parameter, double value, SV format, SV detail) {
  return ReportInvalidValue(method, parameter, FormatRealInsert(format, value), detail);
}
// The common end of the invalid-value reports. The inserts go out as value, method, parameter,
// which is not the order of the arguments; swapping them would put the texts in each other's
// places in the message.
HRESULT R::ReportInvalidValue(SV method, SV parameter, SV value, SV detail) {
  return ReportDetail(msg::kInvalidValue, detail, {value, method, parameter});
}
HRESULT R::ReportInvalidValueWide(SV method, SV parameter, const OLECHAR* value, SV detail) {
  // A null pointer is reported as an empty value and is never converted. The named string keeps
  // the UTF-8 text alive while ReportInvalidValue reads it through a view.
  const std::string narrow = value != nullptr ? Utf16ToUtf8(value) : std::string();
  return ReportInvalidValue(method, parameter, narrow, detail);
}
HRESULT R::ReportInvalidValueString(SV method, SV parameter, SV value, SV detail) {
  return ReportInvalidValue(method, parameter, value, detail);
}
HRESULT R::ReportCurrentInvalidValueBool(SV parameter, bool value, SV detail) {
  return ReportInvalidValueBool(CurrentMethod(), parameter, value, detail);
}
HRESULT R::ReportCurrentInvalidValueInteger(SV parameter, int32_t value, SV format, SV detail) {
  return ReportInvalidValueInteger(CurrentMethod(), parameter, value, format, detail);
}
HRESULT R::ReportCurrentInvalidValueReal(SV parameter, double value, SV format, SV detail) {
  return ReportInvalidValueReal(CurrentMethod(), parameter, value, format, detail);
}
HRESULT R::ReportCurrentInvalidValue(SV parameter, SV value, SV detail) {
  return ReportInvalidValue(CurrentMethod(), parameter, value, detail);
}
HRESULT R::ReportCurrentInvalidValueWide(SV parameter, const OLECHAR* value, SV detail) {
  return ReportInvalidValueWide(CurrentMethod(), parameter, value, detail);
}
HRESULT R::ReportCurrentInvalidValueString(SV parameter, SV value, SV detail) {
  return ReportInvalidValueString(CurrentMethod(), parameter, value, detail);
}
HRESULT R::ReportInvalidSelectorLevels(SV repCapName, SV detail) {
  return ReportDetail(msg::kInvalidSelectorLevels, detail, {repCapName});
}
HRESULT R::ReportInvalidRepCapRange(SV range, SV repCapName, SV detail) {
  return ReportDetail(msg::kInvalidRepCapRange, detail, {range, repCapName});
}
HRESULT R::ReportUnknownOptionName(SV name, SV detail) {
  return ReportDetail(msg::kUnknownOptionName, detail, {name});
}
HRESULT R::ReportUnknownOptionValue(SV value, SV detail) {
  return ReportDetail(msg::kUnknownOptionValue, detail, {value});
}
HRESULT R::ReportCurrentNullPointer(SV parameter, SV detail) {
  return ReportNullPointer(CurrentMethod(), parameter, detail);
}
HRESULT R::ReportNullPointer(SV method, SV parameter, SV detail) {
  return ReportDetail(msg::kNullPointer, detail, {method, parameter});
}
// CurrentMethod() goes last here, not first as in the other current-method forms, because
// ReportEnumValueNotSupported takes the method after the value and the parameter.
HRESULT R::ReportCurrentEnumValueNotSupported(SV value, SV parameter, SV detail) {
  return ReportEnumValueNotSupported(value, parameter, CurrentMethod(), detail);
}
// The inserts run value, parameter, method, whereas ReportInvalidValue sends value, method,
// parameter; the two orders are not interchangeable.
HRESULT R::ReportEnumValueNotSupported(SV value, SV parameter, SV method, SV detail) {
  return ReportDetail(msg::kEnumValueNotSupported, detail, {value, parameter, method});
}
