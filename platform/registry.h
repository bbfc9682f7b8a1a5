// The registry stand-in: an in-process tree of keys with values. Predefined
// roots HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT (a view
// of HKLM\Software\Classes merged with HKCU\Software\Classes: reads prefer
// the user's key, writes go to the user's key when it exists and to the
// machine's otherwise). Key and value names compare without regard to case;
// the empty value name is the key's default value. Paths use '\' and are
// UTF-8.
//
// When the environment variable VATOLBO_REGISTRY names a file, the tree is
// loaded from it on first use and every change is written back to it
// (atomically, through a new temporary file and a rename); otherwise the
// tree lives in memory only. Keys nest at most 512 levels deep. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

struct RegistryKey;
using HKEY = RegistryKey*;
using REGSAM = DWORD;

extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// All return Win32 error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA for a short buffer,
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER, ERROR_KEY_DELETED for a
// handle whose key was deleted, ERROR_CANTWRITE when the file cannot be
// written). Access masks and options are accepted and not checked.
// A key deeper than 512 levels is refused with ERROR_INVALID_PARAMETER.
LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                       REGSAM sam, void* security, HKEY* result, DWORD* disposition);
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
// REG_SZ/REG_EXPAND_SZ data is the text with its NUL (a missing NUL is
// added); REG_DWORD data is 4 bytes.
LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                      DWORD cbData);
// With data null only *type and *cbData are answered.
LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                        DWORD* cbData);
LSTATUS RegDeleteValue(HKEY key, const char* valueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY key, const char* subKey);
// Deletes subKey and everything below it; a null subKey empties the key.
LSTATUS RegDeleteTree(HKEY key, const char* subKey);

// C++ conveniences over the same tree.
LSTATUS RegGetString(HKEY key, const char* subKey, const char* valueName, std::string* out);
LSTATUS RegSetString(HKEY key, const char* subKey, const char* valueName, std::string_view text);
LSTATUS RegSetDword(HKEY key, const char* subKey, const char* valueName, DWORD value);
LSTATUS RegListSubkeys(HKEY key, const char* subKey, std::vector<std::string>* names);

// Why the file that VATOLBO_REGISTRY names was refused (it is no regular
// file, or it is too large to be one), as a sentence naming it; empty when
// it was read or is missing. A refused file is neither read nor written:
// the tree lives in memory and every change answers ERROR_CANTWRITE.
std::string RegistryFileProblem();

// Drops the tree and reads it again from VATOLBO_REGISTRY (empty when unset
// or missing). Open handles become stale (ERROR_KEY_DELETED).
void RegistryReload();
