// The typed families of the session (numbers, lists and binary blocks,
// written, read and queried) as X(name, (parameter types)) lists, so that
// CIoSession declares them in one line; the bodies are in typed_writes.cpp,
// block_writes.cpp, typed_reads.cpp, block_reads.cpp and typed_queries.cpp.
#pragma once

// X(T, ...) for the five element types, in the order of every typed family.
#define VATOLBO_TYPED_ELEMENT_TYPES(X, ...) \
  X(uint8_t, __VA_ARGS__) X(int16_t, __VA_ARGS__) X(int32_t, __VA_ARGS__) X(float, __VA_ARGS__) \
  X(double, __VA_ARGS__)

// The parentheses around the parameter types keep their commas together, so X receives exactly two
// arguments. With T = float and name = QueryNumber this gives X(QueryNumber, (const std::string&,
// float*, bool, int32_t)), that is command, value, flush, timeout.
#define VATOLBO_TYPED_QUERY_NUMBER_FORMS(T, X, name) X(name, (const std::string&, T*, bool, int32_t))
// There is no flush flag here, because a list read that succeeds discards the rest of the reply by
// itself. The first int32_t is the room in the buffer, the pointer receives the count stored.
#define VATOLBO_TYPED_QUERY_LIST_FORMS(T, X, name) \
  X(name, (const std::string&, T*, int32_t, int32_t*, const std::string&, int32_t))
// Two overloads per element type: one puts a command in front of the value, the other writes the
// value alone.
#define VATOLBO_TYPED_WRITE_NUMBER_FORMS(T, X, name) \
  X(name, (const std::string&, T, bool, int32_t)) X(name, (T, bool, int32_t))
// The string after the count is the separator, the leading one of the first form is the command.
#define VATOLBO_TYPED_WRITE_LIST_FORMS(T, X, name) \
  X(name, (const std::string&, const T*, int32_t, const std::string&, bool, int32_t)) \
  X(name, (const T*, int32_t, const std::string&, bool, int32_t))
// Same order as the list forms, but without a separator string.
#define VATOLBO_TYPED_WRITE_BLOCK_FORMS(T, X, name) \
  X(name, (const std::string&, const T*, int32_t, bool, int32_t)) X(name, (const T*, int32_t, bool, int32_t))
// The query form minus its command, so a query can hand its remaining arguments straight on to the
// read.
#define VATOLBO_TYPED_READ_NUMBER_FORMS(T, X, name) X(name, (T*, bool, int32_t))
#define VATOLBO_TYPED_READ_LIST_FORMS(T, X, name) X(name, (T*, int32_t, int32_t*, const std::string&, int32_t))
// The two bools stand side by side and would swap without a compiler error, so callers and bodies
// must keep the same order.
#define VATOLBO_TYPED_READ_BLOCK_FORMS(T, X, name) X(name, (T*, int32_t, int32_t*, bool, bool, int32_t))

// The SAFEARRAY and BSTR forms are written out because they do not follow the pattern of T. An
// array to be read needs an IoElementType, since SAFEARRAY** does not tell the element type.
// QueryList thus has 5 + 2 = 7 overloads and WriteList 5 * 2 + 2 = 12. Each signature must match
// its body exactly, or the member definition does not compile.
#define VATOLBO_TYPED_SESSION_OPERATIONS(X) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_QUERY_NUMBER_FORMS, X, QueryNumber) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_QUERY_NUMBER_FORMS, X, QueryNumberNoPoll) \
  X(QueryList, (const std::string&, SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_QUERY_LIST_FORMS, X, QueryList) \
  X(QueryListNoPoll, (const std::string&, SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_QUERY_LIST_FORMS, X, QueryListNoPoll) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_NUMBER_FORMS, X, WriteNumber) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_NUMBER_FORMS, X, WriteNumberNoPoll) \
  X(WriteList, (const std::string&, SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteList, (SAFEARRAY*, const std::string&, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_LIST_FORMS, X, WriteList) \
  X(WriteListNoPoll, (const std::string&, SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (SAFEARRAY*, const std::string&, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_LIST_FORMS, X, WriteListNoPoll) \
  X(WriteBinaryBlock, (const std::string&, SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlock, (SAFEARRAY*, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_BLOCK_FORMS, X, WriteBinaryBlock) \
  X(WriteBinaryBlockNoPoll, (const std::string&, SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (SAFEARRAY*, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_WRITE_BLOCK_FORMS, X, WriteBinaryBlockNoPoll) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_NUMBER_FORMS, X, ReadNumber) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_NUMBER_FORMS, X, ReadNumberNoPoll) \
  X(ReadList, (SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(ReadList, (BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_LIST_FORMS, X, ReadList) \
  X(ReadListNoPoll, (SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(ReadListNoPoll, (BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_LIST_FORMS, X, ReadListNoPoll) \
  X(ReadBinaryBlock, (SAFEARRAY**, IoElementType, bool, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_BLOCK_FORMS, X, ReadBinaryBlock) \
  X(ReadBinaryBlockNoPoll, (SAFEARRAY**, IoElementType, bool, bool, int32_t)) \
  VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_TYPED_READ_BLOCK_FORMS, X, ReadBinaryBlockNoPoll)
