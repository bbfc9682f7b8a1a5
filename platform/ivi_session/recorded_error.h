// The error recorded on a session (or on VI_NULL for one thread): the first
// one since it was last handed out, a warning giving way to a later error.
#pragma once

#include <cstdint>
#include <string>

class RecordedError {
 public:
  void Record(int32_t status, const char* description);
  // Copies into the caller's buffer and clears, as IviSession_GetError.
  int32_t HandOut(int32_t bufferSize, int32_t* status, char* description);
  void Clear();

 private:
  int32_t status_ = 0;
  std::string description_;
};
