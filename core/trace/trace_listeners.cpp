/*
 * Instantiates the COM classes registered in one component category and passes trace records to
 * them through late-bound calls. Discover rebuilds the list through the category manager, keeping
 * one IDispatch reference per usable object, and Notify looks the method up by name on each object
 * before invoking it. Clear or destruction drops the references. Failures of single objects are
 * passed over, so one broken listener does not keep the others from being called.
 */
#include "core/trace/trace_listeners.h"

#include "platform/bstr.h"
#include "platform/category/component_categories.h"
#include "platform/com_runtime.h"
#include "platform/dispatch.h"
#include "platform/variant.h"

namespace {

constexpr ULONG kClassBatch = 64;
constexpr LONG kTraceEventKind = 1;

}  // namespace

TraceListeners::TraceListeners() {
  // The category manager is a service of the system; make it available.
  (void)RegisterStdComponentCategoriesMgr();
}

TraceListeners::~TraceListeners() = default;

void TraceListeners::Clear() { listeners_.clear(); }

HRESULT TraceListeners::Discover() {
  // Emptied first, so that an early return leaves no objects of an earlier discovery behind.
  Clear();
  ComPtr<ICatInformation> manager;
  // Without a category manager there are simply no listeners.
  if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatInformation,
                              manager.ReleaseAndGetVoidAddressOf())))
    return S_OK;
  ComPtr<IEnumCLSID> classes;
  HRESULT hr = manager->EnumClassesOfCategories(1, &CATID_TraceListener, 0, nullptr, classes.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  manager.Reset();

  CLSID batch[kClassBatch];
  // Next returns S_FALSE when it delivers fewer than asked. With 70 classes the first pass gets 64
  // and S_OK, the second 6 and S_FALSE; those 6 are still handled before the loop ends.
  do {
    ULONG fetched = 0;
    hr = classes->Next(kClassBatch, batch, &fetched);
    // A failure here keeps the listeners found so far, and Discover still succeeds.
    if (FAILED(hr)) break;
    for (ULONG i = 0; i < fetched && i < kClassBatch; ++i) {
      ComPtr<IUnknown> object;
      if (FAILED(CoCreateInstance(batch[i], nullptr, CLSCTX_ALL, IID_IUnknown, object.ReleaseAndGetVoidAddressOf())))
        continue;
      ComPtr<IDispatch> dispatch;
      if (SUCCEEDED(object.As(&dispatch))) listeners_.push_back(std::move(dispatch));
    }
  } while (hr == S_OK);
  return S_OK;
}

void TraceListeners::Notify(uint32_t processId, std::string_view driverName, std::string_view record) const {
  if (listeners_.empty()) return;
  BStr name = BStr::FromUtf8(driverName);
  BStr text = BStr::FromUtf8(record);
  // The arguments in reverse order, as the call expects them.
  VARIANTARG arguments[4];
  for (auto& a : arguments) VariantInit(&a);
  arguments[0].vt = VT_BSTR;
  arguments[0].bstrVal = text;
  arguments[1].vt = VT_I4;
  arguments[1].lVal = kTraceEventKind;
  arguments[2].vt = VT_BSTR;
  arguments[2].bstrVal = name;
  arguments[3].vt = VT_UI4;
  arguments[3].ulVal = processId;
  DISPPARAMS parameters{arguments, nullptr, 4, 0};

  OLECHAR method[] = u"OnTraceEvent";
  LPOLESTR names[] = {method};
  // A listener may start a driver again and so change the list; call the
  // ones present now.
  const std::vector<ComPtr<IDispatch>> targets = listeners_;
  // The copy also holds a reference to each object, so it outlives a Clear made during the call.
  for (const auto& listener : targets) {
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(listener->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) continue;
    (void)listener->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                           nullptr);
  }
}
