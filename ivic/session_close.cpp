#include "core/ivi_interfaces.h"
#include "ivic/driver_call.h"
#include "ivic/session_items.h"
#include "ivic/sessions.h"
#include "platform/ivi_session/ivi_session.h"

namespace {

// Revokes the driver's table entry and disposes the session, whatever the
// revocation gives; the first failure is the status.
ViStatus Unlink(ViSession vi, void* data) {
  ViStatus revoked = VI_SUCCESS;
  ComPtr<IGlobalInterfaceTable> table;
  if (FAILED(CreateGlobalInterfaceTable(table.ReleaseAndGetAddressOf())) || !table)
    revoked = SetSessionError(vi, VATOLBO_ERROR_CANNOT_RECOVER, "Could not access global interface table.");
  else if (FAILED(table->RevokeInterfaceFromGlobal(DataPtrToCookie(data))))
    revoked = SetSessionError(vi, VATOLBO_ERROR_CANNOT_RECOVER,
                              "Could not remove IVI-COM driver pointer from global interface table.");
  const ViStatus disposed = IviSession_Dispose(vi);
  return revoked != VI_SUCCESS ? revoked : disposed;
}

}  // namespace

ViStatus CloseImpl(ViSession vi) {
  ComPtr<IUnknown> object;
  const ViStatus fetched = GetDriverFromSession(vi, object.ReleaseAndGetAddressOf());
  if (fetched != VI_SUCCESS) return fetched;
  ComPtr<IIviDriver> driver;
  ViStatus closeStatus = QueryDriverInterface(vi, object.Get(), &driver);
  if (closeStatus == VI_SUCCESS) closeStatus = CallMember(vi, driver.Get(), &IIviDriver::Close);

  // Under the session lock the caller holds, so a call fetching the driver
  // meanwhile finds either the entry or no session, never a session without
  // its entry, and the items kept for its selectors go with the entry.
  DropSessionItems(vi);
  void* data = nullptr;
  ViStatus unlinkStatus = IviSession_GetDataPtr(vi, &data);
  if (unlinkStatus == VI_SUCCESS) unlinkStatus = Unlink(vi, data);
  return closeStatus != VI_SUCCESS ? closeStatus : unlinkStatus;
}
