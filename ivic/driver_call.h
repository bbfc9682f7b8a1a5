// How a C function reaches a member of the session's driver object: fetch
// the driver, ask it for the member's interface, call, translate. Each COM
// call whose HRESULT is translated starts with the thread's error object
// cleared, so a description found afterwards is that call's own.
//
//   return CallOnDriver<IIviDriverUtility>(vi, &IIviDriverUtility::Reset);
#pragma once

#include <utility>

#include "include/vatolbo.h"
#include "ivic/com_thread.h"
#include "ivic/driver_class.h"
#include "ivic/driver_link.h"
#include "ivic/status_tables.h"
#include "ivic/status_translation.h"
#include "ivic/vi_strings.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/errorinfo_slot.h"

// Runs one COM call with the thread's error object cleared first.
template <class Call>
[[gnu::always_inline]] inline HRESULT FreshCall(Call&& call) {
  if (ThreadHasErrorInfo()) SetErrorInfo(0, nullptr);
  return std::forward<Call>(call)();
}

// The interface I of a driver object, the QueryInterface translated on vi.
template <class I>
ViStatus QueryDriverInterface(ViSession vi, IUnknown* driver, ComPtr<I>* out) {
  return HResultToViStatus(
      vi, FreshCall([&] { return driver->QueryInterface(IidOf<I>, out->ReleaseAndGetVoidAddressOf()); }));
}

// The way of FetchDriverInterface when the thread's kept find does not
// answer: the driver fetched from the table and asked for I, with the report.
template <class I>
[[gnu::noinline]] ViStatus FetchDriverInterfaceFromTable(ViSession vi, ComPtr<I>* out) {
  ComPtr<IUnknown> driver;
  const ViStatus status = GetDriverFromSession(vi, driver.ReleaseAndGetAddressOf());
  if (status != VI_SUCCESS) return status;
  return QueryDriverInterface(vi, driver.Get(), out);
}

// The session's driver object as I.
template <class I>
[[gnu::always_inline]] inline ViStatus FetchDriverInterface(ViSession vi, ComPtr<I>* out) {
  if (TryGetDriverFromSession(vi, IidOf<I>, out->ReleaseAndGetVoidAddressOf())) return VI_SUCCESS;
  return FetchDriverInterfaceFromTable(vi, out);
}

// As FetchDriverInterface, but VI_NULL gets a new, never initialised driver
// object that dies with the last reference.
template <class I>
ViStatus FetchDriverInterfaceOrTemporary(ViSession vi, ComPtr<I>* out) {
  if (vi != VI_NULL) return FetchDriverInterface(vi, out);
  ComPtr<IUnknown> driver;
  if (FAILED(InitializeComForThread())) return FailWithoutStatus(vi, kNoComText);
  if (FAILED(CreateDriverObject(driver.ReleaseAndGetAddressOf())) || !driver)
    return FailWithoutStatus(vi, kNoDriverObjectText);
  return QueryDriverInterface(vi, driver.Get(), out);
}

// One member call on an interface already fetched, translated on vi.
template <class I, class Owner, class... Params, class... Args>
[[gnu::always_inline]] inline ViStatus CallMember(ViSession vi, I* itf, HRESULT (Owner::*member)(Params...),
                                                  Args&&... args) {
  return HResultToViStatus(vi, FreshCall([&] { return (itf->*member)(std::forward<Args>(args)...); }));
}

// A member without outputs of the session's driver.
template <class I, class Owner, class... Params, class... Args>
ViStatus CallOnDriver(ViSession vi, HRESULT (Owner::*member)(Params...), Args&&... args) {
  ComPtr<I> itf;
  const ViStatus status = FetchDriverInterface(vi, &itf);
  if (status != VI_SUCCESS) return status;
  return CallMember(vi, itf.Get(), member, std::forward<Args>(args)...);
}

// A text getter into the caller's buffer: copied when the member did not
// fail; the copy's result is the status when the member's is 0.
template <class I, class Owner>
ViStatus ReadText(ViSession vi, I* itf, HRESULT (Owner::*getter)(BSTR*), ViInt32 bufferSize, ViChar* buffer) {
  BStr text;
  const HRESULT hr = FreshCall([&] { return (itf->*getter)(text.Receive()); });
  const ViStatus status = HResultToViStatus(vi, hr);
  if (FAILED(hr)) return status;
  const ViStatus copied = CopyBstrtToViBuffer(text, buffer, bufferSize);
  return status != VI_SUCCESS ? status : copied;
}
