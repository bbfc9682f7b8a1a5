#include "ivic/com_thread.h"

#include "platform/com_runtime.h"

namespace {

// True once this layer's own CoInitializeEx succeeded on the thread.
thread_local bool t_comStartedHere = false;

}  // namespace

HRESULT InitializeComForThread() {
  if (t_comStartedHere) return S_OK;
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (hr == RPC_E_CHANGED_MODE) return S_OK;
  if (hr == S_FALSE) {
    CoUninitialize();
    return S_OK;
  }
  if (FAILED(hr)) return hr;
  t_comStartedHere = true;
  return hr;
}
