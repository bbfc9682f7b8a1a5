/*
 * Maps the exception in flight to an HRESULT by rethrowing it and catching by type.
 */
#include "core/hresult_exception.h"

#include <new>

HRESULT HResultOfCurrentException() noexcept {
  try {
    // With no exception in flight, this rethrow ends the program through std::terminate.
    throw;
  } catch (const CHResultException& e) {
    return e.Result();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
