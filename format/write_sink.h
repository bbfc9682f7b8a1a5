// Writing finished text to the engine's byte sink.
#pragma once

#include <string_view>

#include "format/io_buffer.h"
#include "format/printf_spec.h"

// Writes `text` with the sink's text form; a sink that takes another number
// of bytes than the text has (a NUL inside it, a short write) gives
// E_UNEXPECTED after the write.
HRESULT WriteWholeText(IIoBuffer* buffer, const std::string& text, bool flush);

// Writes `bytes` with the byte form, E_UNEXPECTED when not all are taken.
HRESULT WriteWholeBytes(IIoBuffer* buffer, const uint8_t* bytes, size_t count);

// A float element of a real array: its @ form, or printf's text of the value
// widened to double.
HRESULT WriteFloatElement(IIoBuffer* buffer, std::string_view specifier, float value);
