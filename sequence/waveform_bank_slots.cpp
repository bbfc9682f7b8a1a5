#include "sequence/waveform_bank_slots.h"

#include <string>

#include "core/member_template.h"
#include "core/node.h"
#include "format/block_header.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "session/block_length_guard.h"
#include "session/buffer_capacity_guard.h"
#include "session/kept_error_info.h"
#include "session/timeout_guard.h"
#include "session/visa_com_session.h"

namespace {

constexpr char kInvalidBlock[] =
    "VarndelTolbo: Invalid array for method 'ConfigureUserData', parameter 'Block': ";

// E_INVALIDARG, described, unless `array` is a one-dimensional array of
// 16-bit elements that fits a definite block: the block writer would
// refuse it only after the command had started.
HRESULT CheckUserData(CNode& bank, SAFEARRAY* array) {
  std::string problem;
  if (array == nullptr || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != sizeof(int16_t)) {
    problem = "a one-dimensional array of 16-bit integers is needed.";
  } else if (const auto bytes = static_cast<int64_t>(SafeArrayElementCount(array) * sizeof(int16_t));
             bytes > kMaxDefiniteBlockBytes) {
    problem = "its " + DefiniteBlockTooLongText(bytes) + ".";
  } else {
    return S_OK;
  }
  IErrorReporter* reporter = bank.GetErrorReporter();
  return reporter != nullptr ? reporter->SetErrorDescription(E_INVALIDARG, kInvalidBlock + problem)
                             : E_INVALIDARG;
}

// The open session of a node that still has a driver; message 12 otherwise.
HRESULT OpenSession(CNode& bank, CVisaComSession* session) {
  return session != nullptr && session->IsOpen() ? S_OK : member_detail::ReportNotInitialized(bank);
}

// The thread's error object, taken off the thread.
ComPtr<IErrorInfo> TakeErrorObject() {
  ComPtr<IErrorInfo> info;
  GetErrorInfo(0, info.ReleaseAndGetAddressOf());
  return info;
}

// The transfer's result once the timeout is back: its failure with its own
// error object; else the result of setting the capacity back, a success
// leaving no error object.
HRESULT Finish(HRESULT transfer, const ComPtr<IErrorInfo>& transferError, CBufferCapacityGuard& capacity) {
  SetErrorInfo(0, nullptr);
  const HRESULT restored = capacity.Restore();
  if (FAILED(transfer)) {
    SetErrorInfo(0, transferError.Get());
    return transfer;
  }
  if (SUCCEEDED(restored)) SetErrorInfo(0, nullptr);
  return restored;
}

// The simulated answer: one element, 0, in place of what *block held.
HRESULT AnswerSimulatedUserData(CNode& bank, SAFEARRAY** block) {
  SafeArray answer(SafeArrayCreateVector(VT_I2, 0, 1));
  if (!answer) {
    IErrorReporter* reporter = bank.GetErrorReporter();
    return reporter != nullptr ? reporter->ReportOutOfMemory("") : E_OUTOFMEMORY;
  }
  const LONG first = 0;
  const SHORT zero = 0;
  if (const HRESULT hr = SafeArrayPutElement(answer.Get(), &first, &zero); FAILED(hr)) return hr;
  if (const HRESULT hr = SafeArrayDestroy(*block); FAILED(hr)) return hr;
  *block = answer.Detach();
  return S_OK;
}

}  // namespace

HRESULT ConfigureUserData(CNode& bank, CVisaComSession* session, int32_t bankNumber, SAFEARRAY** block) {
  HRESULT hr = CheckUserData(bank, *block);
  if (FAILED(hr)) return hr;
  if (bank.GetSimulate()) return S_OK;
  if (FAILED(hr = OpenSession(bank, session))) return hr;
  CBufferCapacityGuard capacity(*session, CBufferCapacityGuard::Buffer::Write);
  ComPtr<IErrorInfo> error;
  {
    CTimeoutGuard timeout(session, kUserDataTimeoutMs);
    capacity.Apply(kUserDataWriteBufferBytes);
    SetErrorInfo(0, nullptr);
    // The newline is written, not left to the flush: a flush adds none
    // after a last data byte equal to it, and the message would not end.
    hr = session->PrintfNoFlush(":WAVE:DATA:ARB %d,%$Shb\n", bankNumber, *block);
    if (SUCCEEDED(hr)) hr = session->FlushWrite(true, kKeepTimeout);
    if (SUCCEEDED(hr)) hr = session->PollInstrumentErrors();
    error = TakeErrorObject();
  }
  return Finish(hr, error, capacity);
}

HRESULT QueryUserData(CNode& bank, CVisaComSession* session, int32_t bankNumber, SAFEARRAY** block) {
  if (bank.GetSimulate()) return AnswerSimulatedUserData(bank, block);
  HRESULT hr = OpenSession(bank, session);
  if (FAILED(hr)) return hr;
  bool serial = false;
  {
    CKeptErrorInfo keep;
    uint32_t type = 0;
    serial = SUCCEEDED(session->GetAttribute(VISA_ATTR_INTF_TYPE, &type)) &&
             type == static_cast<uint32_t>(VISA_INTF_ASRL);
  }
  CBufferCapacityGuard capacity(*session, CBufferCapacityGuard::Buffer::Read);
  ComPtr<IErrorInfo> error;
  {
    CTimeoutGuard timeout(session, kUserDataTimeoutMs);
    {
      // On a serial line a data byte equal to the termination character
      // must not end the read. Elsewhere the character is on, whatever it
      // was: it ends the transfer that brings the header (switched off,
      // that transfer would wait for a whole buffer), and the session reads
      // the data bytes with it off in any case.
      CKeptErrorInfo keep;
      session->SetTerminationCharacterEnabled(!serial);
      if (serial) session->SetAttribute(VISA_ATTR_ASRL_END_IN, VISA_ASRL_END_NONE);
      capacity.Apply(kUserDataReadBufferBytes);
    }
    hr = session->PrintfNoFlush(":WAVE:DATA:ARB? %d", bankNumber);
    if (SUCCEEDED(hr)) hr = session->FlushWrite(true, kKeepTimeout);
    if (SUCCEEDED(hr)) {
      // The header holds a digit from 1 to 9 and that many decimal digits;
      // any other is refused before data are read.
      CBlockLengthGuard lengths(*session, BlockLengthRule::kDecimalDigits);
      hr = session->ScanfNoFlush("%$Shb", block);
    }
    error = TakeErrorObject();
    // The end of the reply is seen again before its rest (normally the
    // newline) is dropped: a socket has no END to stop the discard.
    CKeptErrorInfo keep;
    if (serial) session->SetAttribute(VISA_ATTR_ASRL_END_IN, VISA_ASRL_END_TERMCHAR);
    session->SetTerminationCharacterEnabled(true);
    session->FlushRead(kUserDataDiscardTimeoutMs);
  }
  return Finish(hr, error, capacity);
}
