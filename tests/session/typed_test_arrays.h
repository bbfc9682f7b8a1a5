// SAFEARRAYs and IEEE 488.2 blocks for the typed-operation tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/safearray.h"

struct SafeArrayDeleter {
  void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using OwnedArray = std::unique_ptr<SAFEARRAY, SafeArrayDeleter>;

// A one-dimensional array of `vt` with the given lower bound holding `values`.
template <class T>
OwnedArray MakeArray(VARTYPE vt, const std::vector<T>& values, LONG lowerBound = 0) {
  SAFEARRAY* array = SafeArrayCreateVector(vt, lowerBound, static_cast<ULONG>(values.size()));
  if (!values.empty()) std::memcpy(array->pvData, values.data(), values.size() * sizeof(T));
  return OwnedArray(array);
}

// The elements of a one-dimensional array of numbers.
template <class T>
std::vector<T> ArrayValues(SAFEARRAY* array) {
  std::vector<T> values(SafeArrayElementCount(array));
  if (!values.empty()) std::memcpy(values.data(), array->pvData, values.size() * sizeof(T));
  return values;
}

// The elements of a one-dimensional array of BSTRs, as UTF-8.
inline std::vector<std::string> ArrayStrings(SAFEARRAY* array) {
  std::vector<std::string> values;
  auto* data = static_cast<BSTR*>(array->pvData);
  for (ULONGLONG i = 0; i < SafeArrayElementCount(array); ++i) values.push_back(BstrToUtf8(data[i]));
  return values;
}

// "#", the digit count, the byte count and the data.
inline std::string Block(const std::string& data) {
  const std::string count = std::to_string(data.size());
  return "#" + std::to_string(count.size()) + count + data;
}

// Bytes 0, 1, 2, ... with every seventh byte a line feed.
inline std::string PatternBytes(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = i % 7 == 3 ? '\n' : static_cast<char>(i * 31 + 5);
  return bytes;
}
