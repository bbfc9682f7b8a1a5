// SAFEARRAYs with given elements for write tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/bstr.h"
#include "platform/safearray.h"

// T must have the size of a vt element, since the values are copied as raw memory. If creation
// fails, the returned wrapper is empty.
template <class T>
SafeArray MakeVector(VARTYPE vt, std::initializer_list<T> values, LONG lowerBound = 0) {
  SafeArray array(SafeArrayCreateVector(vt, lowerBound, static_cast<ULONG>(values.size())));
  void* data = nullptr;
  if (array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    if (values.size()) std::memcpy(data, values.begin(), values.size() * sizeof(T));
    SafeArrayUnaccessData(array);
  }
  return array;
}

// SafeArrayPutElement stores its own copy of the string, so the temporary may be freed on each
// pass.
inline SafeArray MakeBstrVector(std::initializer_list<const char*> values) {
  SafeArray array(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(values.size())));
  LONG index = 0;
  for (const char* text : values) {
    BStr b = BStr::FromUtf8(text);
    SafeArrayPutElement(array, &index, b.Get());
    ++index;
  }
  return array;
}

// Both dimensions start at 0; the elements stay zero.
inline SafeArray MakeMatrix(VARTYPE vt, ULONG rows, ULONG columns) {
  SAFEARRAYBOUND bounds[2] = {{rows, 0}, {columns, 0}};
  return SafeArray(SafeArrayCreate(vt, 2, bounds));
}
