#include "platform/number_text.h"

namespace number_text {
char* FormatDouble(char*, char*, double, char, int) { return nullptr; }
std::string FormatG(double, int) { return {}; }
char* FormatInt(char*, char*, int64_t) { return nullptr; }
char* FormatUInt(char*, char*, uint64_t, int, bool) { return nullptr; }
std::string FormatInt(int64_t) { return {}; }
Parsed<double> ParseDouble(const char* first, const char*) { return {0, first, false}; }
Parsed<int64_t> ParseInt64(const char* first, const char*, int) { return {0, first, false}; }
Parsed<uint64_t> ParseUInt64(const char* first, const char*, int) { return {0, first, false}; }
Parsed<int32_t> ParseInt32(const char* first, const char*, int) { return {0, first, false}; }
Parsed<uint32_t> ParseUInt32(const char* first, const char*, int) { return {0, first, false}; }
double StrToD(const char*, char**) { return 0; }
int32_t StrToL(const char*, char**, int) { return 0; }
uint32_t StrToUL(const char*, char**, int) { return 0; }
int64_t StrToLL(const char*, char**, int) { return 0; }
uint64_t StrToULL(const char*, char**, int) { return 0; }
}  // namespace number_text
