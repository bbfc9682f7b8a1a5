/*
 * Answers the driver's inherent string attributes by reading a BSTR property of the driver object
 * and copying it into the caller's buffer. A macro table stamps out one function per attribute,
 * and each forwards to a shared template that fetches the interface and then reads the text. The
 * table also decides whether an attribute can be read without a session. The driver prefix stands
 * apart: it is a constant and needs no driver object.
 */
#include "ivic/inherent_strings.h"

#include "core/ivi_interfaces.h"
#include "ivic/driver_call.h"
#include "platform/ivi_session/vi_buffer.h"

namespace {

enum class NullSession { Refused, TemporaryDriver };

// One inherent string: the getter of I, on the session's driver or, where
// allowed, on a driver made for the call when vi is VI_NULL.
template <class I, class Owner>
ViStatus ReadInherentText(ViSession vi, HRESULT (Owner::*getter)(BSTR*), NullSession nullSession,
                          ViInt32 bufferSize, ViChar* buffer) {
  ComPtr<I> itf;
  // With vi equal to VI_NULL, GetVendorImpl can still get an interface here from a temporary
  // driver, while GetLogicalNameImpl takes the plain fetch. The ComPtr holds its reference until
  // the text is read.
  const ViStatus status = nullSession == NullSession::TemporaryDriver
                              ? FetchDriverInterfaceOrTemporary(vi, &itf)
                              : FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return ReadText(vi, itf.Get(), getter, bufferSize, buffer);
}

}  // namespace

// The last argument is pasted after NullSession::, so a row gives the bare enumerator name. A row
// changed to or from TemporaryDriver also needs its "VI_NULL" mark in the header changed.
#define VATOLBO_INHERENT_STRING(body, Interface, getter, nullSession)                                    \
  ViStatus body(ViSession vi, ViConstString, ViInt32 bufferSize, ViChar buffer[]) {                      \
    return ReadInherentText<Interface>(vi, &Interface::getter, NullSession::nullSession, bufferSize,     \
                                       buffer);                                                          \
  }

VATOLBO_INHERENT_STRING(GetDriverSetupImpl, IIviDriverOperation, get_DriverSetup, Refused)
VATOLBO_INHERENT_STRING(GetIoResourceDescriptorImpl, IIviDriverOperation, get_IoResourceDescriptor, Refused)
VATOLBO_INHERENT_STRING(GetLogicalNameImpl, IIviDriverOperation, get_LogicalName, Refused)
VATOLBO_INHERENT_STRING(GetSupportedInstrumentModelsImpl, IIviDriverIdentity, get_SupportedInstrumentModels,
                        TemporaryDriver)
VATOLBO_INHERENT_STRING(GetGroupCapabilitiesImpl, IIviDriverIdentity, get_GroupCapabilities, TemporaryDriver)
VATOLBO_INHERENT_STRING(GetInstrumentFirmwareRevisionImpl, IIviDriverIdentity, get_InstrumentFirmwareRevision,
                        Refused)
VATOLBO_INHERENT_STRING(GetInstrumentManufacturerImpl, IIviDriverIdentity, get_InstrumentManufacturer, Refused)
VATOLBO_INHERENT_STRING(GetInstrumentModelImpl, IIviDriverIdentity, get_InstrumentModel, Refused)
VATOLBO_INHERENT_STRING(GetVendorImpl, IIviDriverIdentity, get_Vendor, TemporaryDriver)
VATOLBO_INHERENT_STRING(GetDescriptionImpl, IIviDriverIdentity, get_Description, TemporaryDriver)
VATOLBO_INHERENT_STRING(GetRevisionImpl, IIviDriverIdentity, get_Revision, TemporaryDriver)
#undef VATOLBO_INHERENT_STRING

ViStatus GetSpecificDriverPrefixImpl(ViSession, ViConstString, ViInt32 bufferSize, ViChar buffer[]) {
  return CopyToViBuffer("vatolbo", buffer, bufferSize);
}
