#include <string>
#include <vector>

#include "core/ivi_interfaces.h"
#include "ivic/driver_call.h"
#include "ivic/sessions.h"
#include "platform/ivi_session/ivi_session.h"

namespace {

// Moves the error recorded on vi to the calling thread's VI_NULL record.
void MoveSessionErrorToThread(ViSession vi) {
  ViStatus status = VI_SUCCESS;
  const ViInt32 size = IviSession_GetError(vi, 0, &status, nullptr);
  if (status == VI_SUCCESS || size <= 0) return;
  std::vector<ViChar> text(static_cast<size_t>(size));
  IviSession_GetError(vi, size, &status, text.data());
  IviSession_SetError(VI_NULL, status, text.data());
}

// A driver initialised for a session still being opened. Unless kept, the
// destructor takes everything back: table entry, session (its error goes
// to VI_NULL), the driver's I/O; the driver object dies with the last
// reference.
class OpeningSession {
 public:
  explicit OpeningSession(ComPtr<IIviDriver> driver) : driver_(std::move(driver)) {}
  ~OpeningSession() {
    if (!kept_) Undo();
  }
  OpeningSession(const OpeningSession&) = delete;
  OpeningSession& operator=(const OpeningSession&) = delete;

  ViStatus Open() { return IviSession_New(&vi_); }

  ViStatus Link() {
    if (FAILED(CreateGlobalInterfaceTable(table_.ReleaseAndGetAddressOf())) || !table_)
      return SetSessionError(vi_, VATOLBO_ERROR_CANNOT_RECOVER, "Could not access global interface table.");
    if (FAILED(table_->RegisterInterfaceInGlobal(driver_.Get(), IID_IUnknown, &cookie_)))
      return SetSessionError(vi_, VATOLBO_ERROR_CANNOT_RECOVER,
                             "Could not register IVI-COM driver pointer in global interface table.");
    registered_ = true;
    return IviSession_SetDataPtr(vi_, CookieToDataPtr(cookie_));
  }

  ViSession vi() const { return vi_; }
  ViSession Keep() {
    kept_ = true;
    return vi_;
  }

 private:
  void Undo() noexcept {
    try {
      {
        // Under the session lock, as every revocation: a call taking a
        // reference to the driver meanwhile finds the entry whole.
        const CSessionLockGuard lock(vi_);
        if (registered_) table_->RevokeInterfaceFromGlobal(cookie_);
        if (vi_ != VI_NULL) {
          MoveSessionErrorToThread(vi_);
          IviSession_Dispose(vi_);
        }
      }
      driver_->Close();
    } catch (...) {
    }
    SetErrorInfo(0, nullptr);  // the clean-up's own failures are not reported
  }

  ComPtr<IIviDriver> driver_;
  ComPtr<IGlobalInterfaceTable> table_;
  ViSession vi_ = VI_NULL;
  DWORD cookie_ = 0;
  bool registered_ = false;
  bool kept_ = false;
};

}  // namespace

ViStatus InitWithOptionsImpl(ViRsrc resourceName, ViBoolean idQuery, ViBoolean reset,
                             ViConstString optionString, ViSession* vi) {
  if (vi == nullptr) return SetSessionError(VI_NULL, VATOLBO_ERROR_NULL_POINTER, "Parameter Vi is VI_NULL.");
  *vi = VI_NULL;
  if (FAILED(InitializeComForThread())) return FailWithoutStatus(VI_NULL, kNoComText);
  ComPtr<IUnknown> object;
  if (FAILED(CreateDriverObject(object.ReleaseAndGetAddressOf())) || !object)
    return FailWithoutStatus(VI_NULL, kNoDriverObjectText);
  ComPtr<IIviDriver> driver;
  if (FAILED(object.As(&driver)) || !driver) return FailWithoutStatus(VI_NULL, kNoDriverObjectText);
  object.Reset();

  const BStr resource = ToBStr(resourceName);
  const BStr options = ToBStr(optionString);
  const HRESULT initialized = FreshCall(
      [&] { return driver->Initialize(resource, ToVariantBool(idQuery), ToVariantBool(reset), options); });
  if (FAILED(initialized)) return HResultToViStatus(VI_NULL, initialized);

  OpeningSession opening(std::move(driver));
  ViStatus status = opening.Open();
  if (status == VI_SUCCESS) status = opening.Link();
  if (status == VI_SUCCESS) status = HResultToViStatus(opening.vi(), initialized);
  if (status < VI_SUCCESS) return status;
  *vi = opening.Keep();
  return status;
}
