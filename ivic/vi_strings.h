// Strings across the C boundary: C strings (UTF-8) into BSTRs, and BSTRs
// into a caller's ViChar buffer by the IVI-C copy rule.
#pragma once

#include <string_view>

#include "include/vatolbo.h"
#include "platform/bstr.h"

// A new BSTR owned by the caller; null for a null text. Throws
// std::bad_alloc when out of memory.
BSTR ToBstr(const char* text);
// The same, held.
BStr ToBStr(const char* text);
// A text that need not end in NUL, held; never null.
BStr ToBStr(std::string_view text);

// A null BSTR writes "" and answers 0 when there is a buffer with a
// non-zero size, and answers 1 otherwise; any other text goes by
// CopyToViBuffer's rule (platform/ivi_session/vi_buffer.h).
ViStatus CopyBstrToViBuffer(BSTR text, ViChar* buffer, ViInt32 bufferSize);
ViStatus CopyBstrtToViBuffer(const BStr& text, ViChar* buffer, ViInt32 bufferSize);

// A ViBoolean as a VARIANT_BOOL: any non-zero value is VARIANT_TRUE.
inline VARIANT_BOOL ToVariantBool(ViBoolean value) { return value != VI_FALSE ? VARIANT_TRUE : VARIANT_FALSE; }
