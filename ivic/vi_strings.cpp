/*
 * Converts C strings to BSTRs, where a failed allocation becomes std::bad_alloc, and copies BSTRs
 * out to caller buffers.
 */
#include "ivic/vi_strings.h"

#include <cstring>
#include <new>

#include "platform/ivi_session/vi_buffer.h"

BSTR ToBstr(const char* text) {
  // Null stays null, so a null result from the allocation below can only mean failure.
  if (text == nullptr) return nullptr;
  BSTR converted = SysAllocStringUtf8(std::string_view(text, std::strlen(text)));
  if (converted == nullptr) throw std::bad_alloc();
  return converted;
}

BStr ToBStr(const char* text) { return BStr::Attaching(ToBstr(text)); }

BStr ToBStr(std::string_view text) {
  BSTR converted = SysAllocStringUtf8(text);
  if (converted == nullptr) throw std::bad_alloc();
  return BStr::Attaching(converted);
}

ViStatus CopyBstrToViBuffer(BSTR text, ViChar* buffer, ViInt32 bufferSize) {
  if (text == nullptr) {
    // The 1 is the size "" needs, its NUL included. A negative size passes this test and the NUL
    // is written.
    if (buffer == nullptr || bufferSize == 0) return 1;
    buffer[0] = '\0';
    return VI_SUCCESS;
  }
  return CopyToViBuffer(BstrToUtf8(text), buffer, bufferSize);
}

ViStatus CopyBstrtToViBuffer(const BStr& text, ViChar* buffer, ViInt32 bufferSize) {
  return CopyBstrToViBuffer(text.Get(), buffer, bufferSize);
}
