// The event manager view of the VISA-COM session: the session's event
// codes translated for VISA-COM's event manager.
#include "session/error_reporting.h"
#include "session/visa_code_maps.h"
#include "session/visa_com_session.h"

namespace {

// S_OK with the VISA event id, else the report's result.
HRESULT TranslateEventType(IErrorReporter* reporter, VisaEventType type, LONG* id) {
  // The lookup is empty both for codes outside the table and for code 3, its one gap; both get the
  // same report, and *id stays untouched.
  const auto visa = VisaEventIdOf(type);
  if (!visa) return reporter->ReportIoError("Unsupported VISA event type.");
  *id = *visa;
  return S_OK;
}

// Translates the pair in a fixed order, type before mechanism, so a call with two bad codes gets
// the report about the event type. *id may already be set when the mechanism is refused, so
// callers use the outputs only on success.
HRESULT TranslateEvent(IErrorReporter* reporter, VisaEventType type, VisaEventMechanism mechanism, LONG* id,
                       LONG* visaMechanism) {
  if (const HRESULT hr = TranslateEventType(reporter, type, id); FAILED(hr)) return hr;
  // For example, mechanism code 2 gives VISA_SUSPEND_HNDLR and code 4 is refused.
  const auto visa = VisaMechanismOf(mechanism);
  if (!visa) return reporter->ReportIoError("Unsupported VISA event mechanism.");
  *visaMechanism = *visa;
  return S_OK;
}

using MechanismCall = HRESULT (IEventManager::*)(LONG, LONG, LONG);

// The shared path of enabling, disabling and discarding, whose VISA-COM methods have the same
// parameters. The method arrives as a member pointer and is called only once both codes are
// translated; customEventType is passed on as it is.
HRESULT CallWithMechanism(IErrorReporter* reporter, IEventManager* events, MechanismCall call, VisaEventType type,
                          VisaEventMechanism mechanism, int32_t customEventType) {
  LONG id = 0;
  LONG visaMechanism = 0;
  if (const HRESULT hr = TranslateEvent(reporter, type, mechanism, &id, &visaMechanism); FAILED(hr)) return hr;
  return (events->*call)(id, visaMechanism, customEventType);
}

}  // namespace

// The length is handed over unchanged; accepting or refusing it is left to VISA-COM, whose result
// is returned.
HRESULT CVisaComSession::SetMaximumQueueLength(int32_t length) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return eventManager_->put_MaximumQueueLength(length);
}

HRESULT CVisaComSession::GetMaximumQueueLength(int32_t* length) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return eventManager_->get_MaximumQueueLength(length);
}

// To VISA, enabling the handler mechanism requires a handler to be installed already, so
// InstallHandler comes first for VISA_HNDLR.
HRESULT CVisaComSession::EnableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return CallWithMechanism(Reporter(), eventManager_.Get(), &IEventManager::EnableEvent, type, mechanism, customEventType);
}

HRESULT CVisaComSession::DisableEvent(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return CallWithMechanism(Reporter(), eventManager_.Get(), &IEventManager::DisableEvent, type, mechanism, customEventType);
}

// Differs from DisableEvent only in the member pointer: it drops events that have already occurred
// and leaves the enabled state alone.
HRESULT CVisaComSession::DiscardEvents(VisaEventType type, VisaEventMechanism mechanism, int32_t customEventType) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  return CallWithMechanism(Reporter(), eventManager_.Get(), &IEventManager::DiscardEvents, type, mechanism, customEventType);
}

// Installing takes no mechanism, so only the type is translated. In VISA it does not enable
// delivery; that takes a separate EnableEvent.
HRESULT CVisaComSession::InstallHandler(VisaEventType type, IEventHandler* handler, int32_t userHandle,
                                        int32_t customEventType) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  LONG id = 0;
  if (const HRESULT hr = TranslateEventType(Reporter(), type, &id); FAILED(hr)) return hr;
  return eventManager_->InstallHandler(id, handler, userHandle, customEventType);
}

HRESULT CVisaComSession::UninstallHandler(VisaEventType type, int32_t userHandle, int32_t customEventType) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  LONG id = 0;
  if (const HRESULT hr = TranslateEventType(Reporter(), type, &id); FAILED(hr)) return hr;
  // The handler object is not a parameter here: the translated event id and the user handle
  // identify the registration, so pass the userHandle given to InstallHandler.
  return eventManager_->UninstallHandler(id, userHandle, customEventType);
}

// Waiting draws on the event queue, so VISA expects the event to have been enabled with the queue
// mechanism before. The timeout goes through untranslated, and an unsupported type is refused at
// once, without waiting.
HRESULT CVisaComSession::WaitOnEvent(int32_t timeout, VisaEventType type, int32_t customEventType,
                                     IEvent** event) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  LONG id = 0;
  if (const HRESULT hr = TranslateEventType(Reporter(), type, &id); FAILED(hr)) return hr;
  return eventManager_->WaitOnEvent(timeout, id, customEventType, event);
}
