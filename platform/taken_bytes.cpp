/*
 * Turns a failed read's bytes into plain growing bytes, packing widened units to the front of the
 * same storage and emptying the source.
 */
#include "platform/taken_bytes.h"

#include "platform/text_codec.h"

GrowingBytes TakenBytes::Narrow() && {
  const std::size_t count = std::exchange(count_, 0);
  const std::size_t unitsAt = std::exchange(unitsAt_, kPlain);
  GrowingBytes bytes = std::move(storage_);
  if (unitsAt != kPlain && count > 0)
    NarrowBytes(reinterpret_cast<const char16_t*>(bytes.Data() + unitsAt), count, bytes.Data());
  bytes.Resize(count);  // within the room: never fails
  return bytes;
}
