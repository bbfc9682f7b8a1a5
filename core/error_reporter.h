// The driver's error reporter: formats a message of the message table with
// its inserts and detail, sets the thread's error object and returns the
// message's HRESULT.
#pragma once

#include <string>
#include <string_view>

#include "core/call_context.h"
#include "core/message_ids.h"
#include "session/error_reporting.h"

// The description of the thread's pending error object, which is taken
// (the thread has none afterwards) and released; empty when there is none.
std::string TakeThreadErrorDescription();

// The generic operations; the one-per-message operations are fixed calls of
// ReportDetail and live in the driver's own reporter below.
class CErrorReporter : public IErrorReporter {
 public:
  // Help file of the messages that carry a help context.
  static constexpr std::u16string_view kHelpFile = u"VarndelTolbo.chm";

  // `driverClsid` names the source of the error objects; `provider` (not
  // owned) answers the member now running.
  CErrorReporter(REFCLSID driverClsid, ICallContextProvider* provider);
  // Virtual because the class is a base for the driver's own reporter. There is nothing to
  // release: neither the provider nor the listener belongs to it.
  virtual ~CErrorReporter() = default;
  // Copying is ruled out: a copy would hold the same unowned provider and listener pointers
  // without their owners knowing of it.
  CErrorReporter(const CErrorReporter&) = delete;
  CErrorReporter& operator=(const CErrorReporter&) = delete;

  // For text that does not come from the message table, such as a description passed on from
  // elsewhere. The given code is returned, except that S_OK becomes DISP_E_EXCEPTION.
  HRESULT SetErrorDescription(HRESULT hr, std::string_view text) override;
  // Same as ReportDetail with an empty detail. The result can be returned from a COM member
  // directly, because a message whose table entry says S_OK, and one that cannot be formatted,
  // both give DISP_E_EXCEPTION.
  HRESULT Report(MessageId id, std::initializer_list<std::string_view> inserts) override;
  // The V forms take inserts already gathered in a MessageInserts, for callers that do not have
  // them as a braced list.
  HRESULT ReportV(MessageId id, MessageInserts inserts) override;
  // The detail follows the message text after a line break. An empty detail adds nothing, not even
  // the break.
  HRESULT ReportDetail(MessageId id, std::string_view detail,
                       std::initializer_list<std::string_view> inserts) override;
  HRESULT ReportDetailV(MessageId id, std::string_view detail, MessageInserts inserts) override;
  // Formats without reporting, for a caller that wants to extend the text before it hands it to
  // SetErrorInfoFromMessage. After a failure the fallback error object is already set, so return
  // the result and do not go on to the second step, which would replace it.
  HRESULT FormatErrorMessage(MessageId id, MessageInserts inserts, std::string& text) override;
  // The text is used as given; the id decides the returned code, the help context and whether the
  // refusal listener is told. Call it with the id the text was formatted from, or the help shown
  // will not match the message.
  HRESULT SetErrorInfoFromMessage(MessageId id, std::string_view text) override;

  // Told of every report of message 23 (not owned; null: nobody).
  void SetReplyRefusalListener(IReplyRefusalListener* listener) { refusalListener_ = listener; }

 protected:
  // The method name of the member now running; empty when none runs.
  std::string_view CurrentMethod();

 private:
  // Sets a new error object as the thread's; `helpContext` 0 sets no help.
  void SetErrorObject(REFIID iid, std::string_view text, uint32_t helpContext);

  // Looked up in the registry at each report to name the error's source. For a class without a
  // registered ProgID the source is left unset and the report still goes through.
  const CLSID driverClsid_;
  // May be null: error objects then carry GUID_NULL as their interface and CurrentMethod is empty.
  // A provider that is given must outlive the reporter.
  ICallContextProvider* const provider_;
  // Must outlive the reporter or be cleared with SetReplyRefusalListener(nullptr) before it goes
  // away, since the pointer is used without any further check than for null.
  IReplyRefusalListener* refusalListener_ = nullptr;
};

// The driver's reporter: one operation per message.
class CVarndelTolboErrorReporter : public CErrorReporter {
 public:
  using CErrorReporter::CErrorReporter;

  HRESULT ReportIoError(std::string_view detail) override;
  HRESULT ReportIoTimeout(std::string_view detail) override;
  HRESULT ReportModelNotSupported(std::string_view feature, std::string_view detail) override;
  // Callers name the COM member as it is declared, for example "LockObject", and pass an empty
  // detail when there is nothing to add.
  HRESULT ReportMethodNotSupported(std::string_view method, std::string_view detail) override;
  // The Current forms take no method argument. CurrentMethod is the source of that name, and it is
  // empty outside a running member, so helpers called from elsewhere should use the form that
  // names the method.
  HRESULT ReportCurrentMethodNotSupported(std::string_view detail) override;
  // The accessor is named with its prefix, as in "get_NativeCHandle", so that the reader can tell
  // a refused read from a refused write.
  HRESULT ReportPropertyNotSupported(std::string_view property, std::string_view detail) override;
  HRESULT ReportCurrentPropertyNotSupported(std::string_view detail) override;
  HRESULT ReportInvalidValueBool(std::string_view method, std::string_view parameter, bool value,
                                 std::string_view detail) override;
  // The first text after the value is the format and the last is the detail. Both are string
  // views, so the compiler accepts them in the wrong order.
  HRESULT ReportInvalidValueInteger(std::string_view method, std::string_view parameter,
                                    int32_t value, std::string_view format,
                                    std::string_view detail) override;
  HRESULT ReportInvalidValueReal(std::string_view method, std::string_view parameter,
                                 double value, std::string_view format,
                                 std::string_view detail) override;
  // All four arguments have the same type, so their order is method, parameter, value, detail by
  // convention alone; check it at each new call.
  HRESULT ReportInvalidValue(std::string_view method, std::string_view parameter,
                             std::string_view value, std::string_view detail) override;
  // Takes a COM wide string directly, so a member can report an argument such as a BSTR without
  // converting it first.
  HRESULT ReportInvalidValueWide(std::string_view method, std::string_view parameter,
                                 const OLECHAR* value, std::string_view detail) override;
  HRESULT ReportInvalidValueString(std::string_view method, std::string_view parameter,
                                   std::string_view value, std::string_view detail) override;
  HRESULT ReportCurrentInvalidValueBool(std::string_view parameter, bool value,
                                        std::string_view detail) override;
  HRESULT ReportCurrentInvalidValueInteger(std::string_view parameter, int32_t value,
                                           std::string_view format,
                                           std::string_view detail) override;
  HRESULT ReportCurrentInvalidValueReal(std::string_view parameter, double value,
                                        std::string_view format,
                                        std::string_view detail) override;
  HRESULT ReportCurrentInvalidValue(std::string_view parameter, std::string_view value,
                                    std::string_view detail) override;
  HRESULT ReportCurrentInvalidValueWide(std::string_view parameter, const OLECHAR* value,
                                        std::string_view detail) override;
  HRESULT ReportCurrentInvalidValueString(std::string_view parameter, std::string_view value,
                                          std::string_view detail) override;
  HRESULT ReportInvalidSelectorLevels(std::string_view repCapName,
                                      std::string_view detail) override;
  // The range comes before the name of the repeated capability, unlike the operations above, which
  // start with the name of what is at fault.
  HRESULT ReportInvalidRepCapRange(std::string_view range, std::string_view repCapName,
                                   std::string_view detail) override;
  HRESULT ReportUnknownOptionName(std::string_view name, std::string_view detail) override;
  // Receives the value alone, without the option's name. Both the option string and the driver
  // setup report here when a flag's value cannot be read as on or off.
  HRESULT ReportUnknownOptionValue(std::string_view value, std::string_view detail) override;
  HRESULT ReportCurrentNullPointer(std::string_view parameter, std::string_view detail) override;
  // Method first, then parameter: AnswerText passes its property's name and then "val". The call
  // returns the error and does not write to any target.
  HRESULT ReportNullPointer(std::string_view method, std::string_view parameter,
                            std::string_view detail) override;
  HRESULT ReportCurrentEnumValueNotSupported(std::string_view value, std::string_view parameter,
                                             std::string_view detail) override;
  // The order differs from ReportNullPointer: value, parameter, then method, as in "VARIANT_TRUE",
  // "val", "put_InterchangeCheck". Since all are string views, an exchange compiles and yields a
  // misleading message.
  HRESULT ReportEnumValueNotSupported(std::string_view value, std::string_view parameter,
                                      std::string_view method, std::string_view detail) override;

  // Messages without inserts: a detail only.
#define VATOLBO_DETAIL_ONLY(name, id) \
  HRESULT name(std::string_view detail) override { return ReportDetail(id, detail, {}); }
// Differs from the macro above by the missing override: these operations are not part of
// IErrorReporter, so they can be called through this class but not through a pointer to the
// interface.
#define VATOLBO_CLASS_ERROR(name, id) \
  HRESULT name(std::string_view detail) { return ReportDetail(id, detail, {}); }
  // A new message without inserts needs one line in this list. The line must name an operation
  // that IErrorReporter declares, or the override will not compile; an error of the instrument
  // class goes in the second list instead. Through ReportDetail these all share the fallback for a
  // message that cannot be formatted, and ReportUnexpectedResponse also reaches the refusal
  // listener this way.
  VATOLBO_DETAIL_ONLY(ReportAlreadyInitialized, msg::kAlreadyInitialized)
  VATOLBO_DETAIL_ONLY(ReportBadlyFormedSelector, msg::kBadlyFormedSelector)
  VATOLBO_DETAIL_ONLY(ReportSimulationStateFixed, msg::kSimulationStateFixed)
  VATOLBO_DETAIL_ONLY(ReportCannotOpenFile, msg::kCannotOpenFile)
  VATOLBO_DETAIL_ONLY(ReportUnrecoverableFailure, msg::kUnrecoverableFailure)
  VATOLBO_DETAIL_ONLY(ReportChannelNameRequired, msg::kChannelNameRequired)
  VATOLBO_DETAIL_ONLY(ReportFileNotFound, msg::kFileNotFound)
  VATOLBO_DETAIL_ONLY(ReportIdQueryFailed, msg::kIdQueryFailed)
  VATOLBO_DETAIL_ONLY(ReportInstrumentError, msg::kInstrumentError)
  VATOLBO_DETAIL_ONLY(ReportInvalidFileFormat, msg::kInvalidFileFormat)
  VATOLBO_DETAIL_ONLY(ReportInvalidPathName, msg::kInvalidPathName)
  VATOLBO_DETAIL_ONLY(ReportMissingOptionName, msg::kMissingOptionName)
  VATOLBO_DETAIL_ONLY(ReportMissingOptionValue, msg::kMissingOptionValue)
  VATOLBO_DETAIL_ONLY(ReportNotInitialized, msg::kNotInitialized)
  VATOLBO_DETAIL_ONLY(ReportOperationInProgress, msg::kOperationInProgress)
  VATOLBO_DETAIL_ONLY(ReportOutOfMemory, msg::kOutOfMemory)
  VATOLBO_DETAIL_ONLY(ReportFileReadError, msg::kFileReadError)
  VATOLBO_DETAIL_ONLY(ReportResetFailed, msg::kResetFailed)
  VATOLBO_DETAIL_ONLY(ReportUnknownResource, msg::kUnknownResource)
  VATOLBO_DETAIL_ONLY(ReportStatusNotAvailable, msg::kStatusNotAvailable)
  VATOLBO_DETAIL_ONLY(ReportTooManyFiles, msg::kTooManyFiles)
  VATOLBO_DETAIL_ONLY(ReportUnexpectedResponse, msg::kUnexpectedResponse)
  VATOLBO_DETAIL_ONLY(ReportUnknownChannelName, msg::kUnknownChannelName)
  VATOLBO_DETAIL_ONLY(ReportUnknownNameInSelector, msg::kUnknownNameInSelector)
  VATOLBO_DETAIL_ONLY(ReportUnknownPhysicalSelector, msg::kUnknownPhysicalSelector)
  VATOLBO_DETAIL_ONLY(ReportFileWriteError, msg::kFileWriteError)
  VATOLBO_DETAIL_ONLY(ReportErrorQueryNotSupported, msg::kErrorQueryNotSupported)
  VATOLBO_DETAIL_ONLY(ReportIdQueryNotSupported, msg::kIdQueryNotSupported)
  VATOLBO_DETAIL_ONLY(ReportResetNotSupported, msg::kResetNotSupported)
  VATOLBO_DETAIL_ONLY(ReportRevisionQueryNotSupported, msg::kRevisionQueryNotSupported)
  VATOLBO_DETAIL_ONLY(ReportSelfTestNotSupported, msg::kSelfTestNotSupported)

  // The errors of the AC power source instrument class.
  VATOLBO_CLASS_ERROR(ReportMeasurementNotInitiated, msg::kMeasurementNotInitiated)
  VATOLBO_CLASS_ERROR(ReportMeasurementGroupNotSupported, msg::kMeasurementGroupNotSupported)
  VATOLBO_CLASS_ERROR(ReportMeasurementTypeNotSupported, msg::kMeasurementTypeNotSupported)
  VATOLBO_CLASS_ERROR(ReportWaveformInUse, msg::kWaveformInUse)
  VATOLBO_CLASS_ERROR(ReportWaveformFixed, msg::kWaveformFixed)
  VATOLBO_CLASS_ERROR(ReportWaveformNotFound, msg::kWaveformNotFound)
  VATOLBO_CLASS_ERROR(ReportWaveformExists, msg::kWaveformExists)
  VATOLBO_CLASS_ERROR(ReportWaveformMemoryFull, msg::kWaveformMemoryFull)
  VATOLBO_CLASS_ERROR(ReportInvalidWaveformName, msg::kInvalidWaveformName)
  VATOLBO_CLASS_ERROR(ReportPhasesNotIndependent, msg::kPhasesNotIndependent)
  VATOLBO_CLASS_ERROR(ReportPhasesNotSame, msg::kPhasesNotSame)
  VATOLBO_CLASS_ERROR(ReportVoltageProtectionTripped, msg::kVoltageProtectionTripped)
  VATOLBO_CLASS_ERROR(ReportCurrentProtectionTripped, msg::kCurrentProtectionTripped)
  VATOLBO_CLASS_ERROR(ReportOutputEnabled, msg::kOutputEnabled)
  VATOLBO_CLASS_ERROR(ReportWaveformDcOffset, msg::kWaveformDcOffset)
  VATOLBO_CLASS_ERROR(ReportAllPhasesNotAllowed, msg::kAllPhasesNotAllowed)
#undef VATOLBO_DETAIL_ONLY
#undef VATOLBO_CLASS_ERROR
};
