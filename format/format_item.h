// Tokens of write and read formats.
#pragma once

#include <cstdint>

// One token of a format: the kind is the position of its pattern in the
// grammar; text points into the tokenized format and is not terminated.
struct FormatItem {
  int32_t kind;
  const char* text;
  int32_t length;
};

enum WriteKind : int32_t {
  kWriteLiteral = 0,
  kWriteInteger = 1,
  kWriteIntegerArray = 2,
  kWriteReal = 3,
  kWriteRealArray = 4,
  kWriteDefiniteBlock = 5,
  kWriteIndefiniteBlock = 6,
  kWriteRawBinary = 7,
  kWriteCharacter = 8,
  kWriteString = 9,
  kWriteStringArray = 10,
  kWriteEnum = 11,
  kWriteEnumArray = 12,
  kWriteKindCount = 13,
};

enum ReadKind : int32_t {
  kReadLiteral = 0,
  kReadInteger = 1,
  kReadIntegerArray = 2,
  kReadReal = 3,
  kReadRealArray = 4,
  kReadDefiniteBlock = 5,
  kReadRawBinary = 6,
  kReadCharacter = 7,
  kReadLine = 8,
  kReadRestOfReply = 9,
  kReadWord = 10,
  kReadCharacterSet = 11,
  kReadStringArray = 12,
  kReadEnum = 13,
  kReadEnumCharacterSet = 14,
  kReadEnumArray = 15,
  kReadKindCount = 16,
};
