// The driver's error reporter as the session and the core see it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

// Inserts %1, %2, %3 of a message, in that order.
using MessageInserts = std::span<const std::string_view>;

// Told of every refusal of an instrument's reply (message 23): the reply
// it was taken for, or its rest, may still arrive.
class IReplyRefusalListener {
 public:
  // The call carries no status and takes no result: a listener learns only that some reply was
  // refused, and has no way to hand back a failure of its own.
  virtual void OnReplyRefused() = 0;

 protected:
  // Protected and not virtual: deleting a listener through this interface does not compile, so its
  // lifetime stays with whoever holds the concrete type.
  ~IReplyRefusalListener() = default;
};

// Every report formats the message of its id with the inserts, appends
// "\r\n" and the detail when the detail is not empty, sets the calling
// thread's error object and returns the message's HRESULT. Not reference
// counted; the driver root owns the one instance.
class IErrorReporter {
 public:
  // Generic operations.
  virtual HRESULT SetErrorDescription(HRESULT hr, std::string_view text) = 0;
  // The braced list lives no longer than the call expression, and its views may point at
  // temporaries, so an implementation that needs the inserts later has to copy their text.
  virtual HRESULT Report(uint32_t id, std::initializer_list<std::string_view> inserts) = 0;
  // Takes inserts already gathered in an array or vector, so their number can be decided at run
  // time, which a braced list written at the call does not allow. The span owns nothing: the array
  // must outlive the call.
  virtual HRESULT ReportV(uint32_t id, MessageInserts inserts) = 0;
  // The detail comes before the inserts here, but last in the named reports below. It is appended
  // after the formatting, so a %1 inside it is not replaced.
  virtual HRESULT ReportDetail(uint32_t id, std::string_view detail,
                               std::initializer_list<std::string_view> inserts) = 0;
  virtual HRESULT ReportDetailV(uint32_t id, std::string_view detail, MessageInserts inserts) = 0;

  // One message each.
  virtual HRESULT ReportIoError(std::string_view detail) = 0;
  virtual HRESULT ReportIoTimeout(std::string_view detail) = 0;
  virtual HRESULT ReportModelNotSupported(std::string_view feature, std::string_view detail) = 0;
  virtual HRESULT ReportMethodNotSupported(std::string_view method, std::string_view detail) = 0;
  virtual HRESULT ReportCurrentMethodNotSupported(std::string_view detail) = 0;
  virtual HRESULT ReportPropertyNotSupported(std::string_view property, std::string_view detail) = 0;
  virtual HRESULT ReportCurrentPropertyNotSupported(std::string_view detail) = 0;
  // The value's type is part of the name, which keeps a string literal from being taken for a
  // bool: among overloads of one name, the built-in conversion from pointer to bool would win over
  // the constructor of string_view.
  virtual HRESULT ReportInvalidValueBool(std::string_view method, std::string_view parameter,
                                         bool value, std::string_view detail) = 0;
  // `format` prints one 32-bit integer ("%d", "%x", ...).
  virtual HRESULT ReportInvalidValueInteger(std::string_view method, std::string_view parameter,
                                            int32_t value, std::string_view format,
                                            std::string_view detail) = 0;
  // `format` prints one real ("%.15g", "%0.15lg", ...).
  virtual HRESULT ReportInvalidValueReal(std::string_view method, std::string_view parameter,
                                         double value, std::string_view format,
                                         std::string_view detail) = 0;
  virtual HRESULT ReportInvalidValue(std::string_view method, std::string_view parameter,
                                     std::string_view value, std::string_view detail) = 0;
  // The value carries no length, so it has to be a null-terminated wide string; the string_view
  // forms can take a slice of a larger text.
  virtual HRESULT ReportInvalidValueWide(std::string_view method, std::string_view parameter,
                                         const OLECHAR* value, std::string_view detail) = 0;
  virtual HRESULT ReportInvalidValueString(std::string_view method, std::string_view parameter,
                                           std::string_view value, std::string_view detail) = 0;
  virtual HRESULT ReportCurrentInvalidValueBool(std::string_view parameter, bool value,
                                                std::string_view detail) = 0;
  // CInstrBuffer passes "lCount", the count and "%d", so a count of -1 is printed as -1; with "%x"
  // the same 32 bits would read ffffffff. The format arrives as a run-time string, so the compiler
  // does not check it against the value.
  virtual HRESULT ReportCurrentInvalidValueInteger(std::string_view parameter, int32_t value,
                                                   std::string_view format,
                                                   std::string_view detail) = 0;
  // The value is a double, so the format needs a floating-point conversion; an integer one would
  // misread it. "%.15g" prints 0.1 as 0.1, where 17 digits would show 0.10000000000000001.
  virtual HRESULT ReportCurrentInvalidValueReal(std::string_view parameter, double value,
                                                std::string_view format,
                                                std::string_view detail) = 0;
  virtual HRESULT ReportCurrentInvalidValue(std::string_view parameter, std::string_view value,
                                            std::string_view detail) = 0;
  virtual HRESULT ReportCurrentInvalidValueWide(std::string_view parameter, const OLECHAR* value,
                                                std::string_view detail) = 0;
  virtual HRESULT ReportCurrentInvalidValueString(std::string_view parameter,
                                                  std::string_view value,
                                                  std::string_view detail) = 0;
  virtual HRESULT ReportAlreadyInitialized(std::string_view detail) = 0;
  virtual HRESULT ReportUnknownOptionName(std::string_view name, std::string_view detail) = 0;
  virtual HRESULT ReportUnknownOptionValue(std::string_view value, std::string_view detail) = 0;
  virtual HRESULT ReportBadlyFormedSelector(std::string_view detail) = 0;
  virtual HRESULT ReportSimulationStateFixed(std::string_view detail) = 0;
  virtual HRESULT ReportCannotOpenFile(std::string_view detail) = 0;
  virtual HRESULT ReportUnrecoverableFailure(std::string_view detail) = 0;
  virtual HRESULT ReportChannelNameRequired(std::string_view detail) = 0;
  virtual HRESULT ReportFileNotFound(std::string_view detail) = 0;
  virtual HRESULT ReportIdQueryFailed(std::string_view detail) = 0;
  virtual HRESULT ReportInstrumentError(std::string_view detail) = 0;
  virtual HRESULT ReportInvalidFileFormat(std::string_view detail) = 0;
  virtual HRESULT ReportInvalidSelectorLevels(std::string_view repCapName,
                                              std::string_view detail) = 0;
  virtual HRESULT ReportInvalidPathName(std::string_view detail) = 0;
  virtual HRESULT ReportInvalidRepCapRange(std::string_view range, std::string_view repCapName,
                                           std::string_view detail) = 0;
  virtual HRESULT ReportMissingOptionName(std::string_view detail) = 0;
  virtual HRESULT ReportMissingOptionValue(std::string_view detail) = 0;
  virtual HRESULT ReportNotInitialized(std::string_view detail) = 0;
  // CInstrBuffer::AccessByteArray returns this for a null array before it looks at the count, so a
  // call that is wrong in both reports the pointer.
  virtual HRESULT ReportCurrentNullPointer(std::string_view parameter, std::string_view detail) = 0;
  virtual HRESULT ReportNullPointer(std::string_view method, std::string_view parameter,
                                    std::string_view detail) = 0;
  virtual HRESULT ReportOperationInProgress(std::string_view detail) = 0;
  // Not only for failed allocations: CInstrBuffer also returns it when SafeArrayAccessData fails,
  // so the detail has to tell which of them happened.
  virtual HRESULT ReportOutOfMemory(std::string_view detail) = 0;
  virtual HRESULT ReportFileReadError(std::string_view detail) = 0;
  virtual HRESULT ReportResetFailed(std::string_view detail) = 0;
  virtual HRESULT ReportUnknownResource(std::string_view detail) = 0;
  virtual HRESULT ReportStatusNotAvailable(std::string_view detail) = 0;
  virtual HRESULT ReportTooManyFiles(std::string_view detail) = 0;
  // CIoSession::RefuseReply returns this result in place of the over-limit status, so it has to be
  // a failure code, or a refused reply would look like a successful read.
  virtual HRESULT ReportUnexpectedResponse(std::string_view detail) = 0;
  virtual HRESULT ReportUnknownChannelName(std::string_view detail) = 0;
  virtual HRESULT ReportUnknownNameInSelector(std::string_view detail) = 0;
  virtual HRESULT ReportUnknownPhysicalSelector(std::string_view detail) = 0;
  // The value comes first and the parameter second, the reverse of ReportCurrentInvalidValue. All
  // three arguments are string_view, so swapped ones compile and only the text comes out wrong.
  virtual HRESULT ReportCurrentEnumValueNotSupported(std::string_view value,
                                                     std::string_view parameter,
                                                     std::string_view detail) = 0;
  virtual HRESULT ReportEnumValueNotSupported(std::string_view value, std::string_view parameter,
                                              std::string_view method,
                                              std::string_view detail) = 0;
  virtual HRESULT ReportFileWriteError(std::string_view detail) = 0;
  virtual HRESULT ReportErrorQueryNotSupported(std::string_view detail) = 0;
  virtual HRESULT ReportIdQueryNotSupported(std::string_view detail) = 0;
  virtual HRESULT ReportResetNotSupported(std::string_view detail) = 0;
  virtual HRESULT ReportRevisionQueryNotSupported(std::string_view detail) = 0;
  virtual HRESULT ReportSelfTestNotSupported(std::string_view detail) = 0;

  // Generic operations.
  virtual HRESULT FormatErrorMessage(uint32_t id, MessageInserts inserts, std::string& text) = 0;
  // Has no parameter for inserts, so the text has to arrive with its placeholders filled in, as
  // FormatErrorMessage leaves it in `text`.
  virtual HRESULT SetErrorInfoFromMessage(uint32_t id, std::string_view text) = 0;

 protected:
  // Protected and not virtual, so a holder of the pointer, such as CInstrBuffer, cannot delete the
  // one instance through it.
  ~IErrorReporter() = default;
};
