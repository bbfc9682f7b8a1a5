/*
 * Runs the emulator behind each test and carries text and bytes across the COM boundary. The
 * constructor registers the classes and starts the emulator, which has to happen before
 * OpenResource can create a manager and open a session on it. OpenSession builds on OpenResource
 * and adds the termination settings, while ReadBytes and WriteText work on the message interface
 * of such a session.
 */
#include "tests/platform/visa/visa_fixture.h"

#include <cstring>

#include "platform/com_runtime.h"
#include "platform/errorinfo.h"
#include "platform/safearray.h"
#include "platform/visa/resource_manager.h"

namespace visa_test {

std::string LastErrorDescription() {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo also removes the object from the thread, so a second call in a row returns "".
  if (GetErrorInfo(0, info.ReleaseAndGetAddressOf()) != S_OK || !info) return {};
  BSTR text = nullptr;
  info->GetDescription(&text);
  std::string description = BstrToUtf8(text);
  SysFreeString(text);
  return description;
}

ReadResult ReadBytes(IMessage* message, LONG count) {
  SAFEARRAY* array = nullptr;
  ReadResult result{message->Read(count, &array), {}};
  // Tests the pointer and not the result code, so bytes delivered along with a failure code are
  // kept too.
  if (array) {
    result.bytes.assign(static_cast<const char*>(array->pvData), SafeArrayElementCount(array));
    SafeArrayDestroy(array);
  }
  return result;
}

HRESULT WriteText(IMessage* message, std::string_view text, LONG* written) {
  BStr bstr = BStr::FromUtf8(text);
  return message->WriteString(bstr.Get(), written);
}

// The caller owns the returned array, which is null if the allocation fails.
SAFEARRAY* ByteArray(std::string_view bytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array && !bytes.empty()) std::memcpy(array->pvData, bytes.data(), bytes.size());
  return array;
}

VisaFixture::VisaFixture() {
  RegisterVisaComClasses();
  emulator.start("127.0.0.1", 0);
}

HRESULT VisaFixture::OpenResource(std::string_view resource, ComPtr<IVisaSession>& session, LONG accessMode,
                                  LONG openTimeout) {
  ComPtr<IResourceManager> manager;
  const HRESULT created = CoCreateInstance(CLSID_VisaComResourceManager, nullptr, CLSCTX_INPROC_SERVER,
                                           IidOf<IResourceManager>, manager.ReleaseAndGetVoidAddressOf());
  if (FAILED(created)) return created;
  BStr name = BStr::FromUtf8(resource);
  return manager->Open(name.Get(), accessMode, openTimeout, nullptr, session.ReleaseAndGetAddressOf());
}

ComPtr<IVisaSession> VisaFixture::OpenSession(LONG accessMode, LONG openTimeout) {
  ComPtr<IVisaSession> session;
  const HRESULT hr = OpenResource(Resource(), session, accessMode, openTimeout);
  EXPECT_EQ(hr, S_OK) << LastErrorDescription();
  // A failed open is recorded without ending the test, so callers must be ready for a null
  // session.
  if (FAILED(hr)) return nullptr;
  ComPtr<IMessage> message = MessageOf(session);
  message->put_TerminationCharacter('\n');
  message->put_TerminationCharacterEnabled(VARIANT_TRUE);
  message->put_SendEndEnabled(VARIANT_TRUE);
  return session;
}

}  // namespace visa_test
