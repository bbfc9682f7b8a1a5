/*
 * Keeps one error at a time: Record fills an empty slot or lets an error push out a warning, and
 * HandOut reads it and normally empties the slot.
 */
#include "platform/ivi_session/recorded_error.h"

#include "platform/ivi_session/vi_buffer.h"

void RecordedError::Record(int32_t status, const char* description) {
  if (status == 0) return;
  const bool replaces = status_ == 0 || (status_ > 0 && status < 0);
  if (!replaces) return;
  // Text before status: if allocating it throws, the earlier status and text stand.
  description_ = description != nullptr ? description : "";
  status_ = status;
}

int32_t RecordedError::HandOut(int32_t bufferSize, int32_t* status, char* description) {
  if (status != nullptr) *status = status_;
  const int32_t copied = CopyToViBuffer(description_, description, bufferSize);
  const bool onlyAsks = bufferSize == 0 || description == nullptr;
  if (!onlyAsks) Clear();
  return copied;
}

void RecordedError::Clear() {
  status_ = 0;
  description_.clear();
}
