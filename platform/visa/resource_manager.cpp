/*
 * Opening goes from a name to a locked session: the name is parsed, a socket connected, a session
 * object built around it, and the requested lock taken before the caller gets an interface. The
 * other half keeps a table of classes in which a nonzero cookie marks one registered with COM.
 * Registering and revoking hold the same mutex, so the table changes under one thread at a time.
 */
#include "platform/visa/resource_manager.h"

#include <array>
#include <mutex>

#include "platform/bstr.h"
#include "platform/built_at_load.h"
#include "platform/class_factory.h"
#include "platform/com_runtime.h"
#include "platform/never_destroyed.h"
#include "platform/os/fork_safety.h"
#include "platform/visa/resource_name.h"
#include "platform/visa/socket_session.h"
#include "platform/visa/visa_constants.h"
#include "platform/visa/visa_error.h"

HRESULT VisaResourceManager::Open(BSTR resourceName, LONG accessMode, LONG openTimeout, BSTR,
                                  IVisaSession** session) {
  if (!session) return E_POINTER;
  *session = nullptr;
  ResourceName resource = ParseResourceName(BstrToUtf8(resourceName));
  if (resource.kind == ResourceNameKind::Invalid) return VisaFail(VISA_E_INV_RSRC_NAME, "invalid resource name");
  if (resource.kind == ResourceNameKind::Unsupported) return VisaFail(VISA_E_RSRC_NFOUND, "resource not supported");
  // Exclusive and shared together are refused, as is a bit outside the three known ones. The
  // load-config bit passes the check and changes nothing further here.
  const LONG lockBits = accessMode & (VISA_EXCLUSIVE_LOCK | VISA_SHARED_LOCK);
  if ((accessMode & ~(VISA_EXCLUSIVE_LOCK | VISA_SHARED_LOCK | VISA_LOAD_CONFIG)) != 0 ||
      lockBits == (VISA_EXCLUSIVE_LOCK | VISA_SHARED_LOCK))
    return VisaFail(VISA_E_INV_ACC_MODE, "invalid access mode");

  std::unique_ptr<SocketConnection> connection;
  if (const HRESULT hr = SocketConnection::Connect(resource.host, resource.port, IoDeadline::After(openTimeout), connection); FAILED(hr))
    return hr;
  ComPtr<ComObject<SocketSession>> created;
  if (const HRESULT hr = CreateComObject<SocketSession>(&created, std::move(connection), std::move(resource)); FAILED(hr))
    return hr;
  if (lockBits) {
    BSTR key = nullptr;
    // The lock is given the whole openTimeout again, not what the connect left of it.
    const HRESULT hr = created->LockRsrc(lockBits, openTimeout, nullptr, &key);
    // Freed before the result is looked at, so neither way out leaks it; a null BSTR is fine here.
    SysFreeString(key);
    if (FAILED(hr)) {
      created->Close();
      return hr;
    }
  }
  return created->QueryInterface(IidOf<IVisaSession>, reinterpret_cast<void**>(session));
}

HRESULT FormattedIO488::get_IO(IMessage** io) { return io_.CopyTo(io); }

HRESULT FormattedIO488::putref_IO(IMessage* io) {
  io_ = io;
  return S_OK;
}

namespace {

struct ClassSlot {
  const CLSID* clsid;
  DWORD cookie = 0;
};

std::mutex& RegistrationMutex() {
  static std::mutex mutex;
  static const NeverDestroyed<fork_safety::Registration> forkGuard(mutex, fork_safety::Level::kRegistration);
  (void)BuiltAtLoad<&RegistrationMutex>::kCalled;
  return mutex;
}

std::array<ClassSlot, 3>& Slots() {
  // The order is relied on twice: RevokeVisaComClass indexes by the VisaComClass value, and
  // registration takes index 2 for the formatted I/O class.
  static std::array<ClassSlot, 3> slots{{{&CLSID_VisaComResourceManager},
                                         {&CLSID_VisaComResourceManagerAlternate},
                                         {&CLSID_FormattedIO488}}};
  return slots;
}

template <class T>
HRESULT RegisterFactory(ClassSlot& slot) {
  ComPtr<ComObject<ClassFactory<T>>> factory;
  if (const HRESULT hr = CreateComObject<ClassFactory<T>>(&factory); FAILED(hr)) return hr;
  // COM keeps its own reference to the factory, so the local one may go on return.
  return CoRegisterClassObject(*slot.clsid, static_cast<IClassFactory*>(factory.Get()), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                               &slot.cookie);
}

}  // namespace

HRESULT RegisterVisaComClasses() {
  std::lock_guard lock(RegistrationMutex());
  auto& slots = Slots();
  HRESULT result = S_OK;
  // Stops at the first failure. Classes registered by then keep their cookies, so a later call
  // skips them and tries only the rest.
  for (std::size_t i = 0; i < slots.size() && SUCCEEDED(result); ++i) {
    if (slots[i].cookie) continue;
    result = i == 2 ? RegisterFactory<FormattedIO488>(slots[i]) : RegisterFactory<VisaResourceManager>(slots[i]);
  }
  return result;
}

HRESULT RevokeVisaComClass(VisaComClass which) {
  std::lock_guard lock(RegistrationMutex());
  ClassSlot& slot = Slots()[static_cast<std::size_t>(which)];
  if (!slot.cookie) return S_FALSE;
  const HRESULT hr = CoRevokeClassObject(slot.cookie);
  // Cleared whatever the revoke returned: a second revoke gives S_FALSE, and a later registration
  // registers the class anew.
  slot.cookie = 0;
  return hr;
}
