#include "platform/registry.h"

HKEY const HKEY_CLASSES_ROOT = nullptr;
HKEY const HKEY_CURRENT_USER = nullptr;
HKEY const HKEY_LOCAL_MACHINE = nullptr;
LSTATUS RegCreateKeyEx(HKEY, const char*, DWORD, char*, DWORD, REGSAM, void*, HKEY*, DWORD*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegOpenKeyEx(HKEY, const char*, DWORD, REGSAM, HKEY*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegCloseKey(HKEY) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegSetValueEx(HKEY, const char*, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegQueryValueEx(HKEY, const char*, DWORD*, DWORD*, BYTE*, DWORD*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegDeleteValue(HKEY, const char*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegDeleteKey(HKEY, const char*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegDeleteTree(HKEY, const char*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegEnumKeyEx(HKEY, DWORD, char*, DWORD*, DWORD*, char*, DWORD*, void*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegEnumValue(HKEY, DWORD, char*, DWORD*, DWORD*, DWORD*, BYTE*, DWORD*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegFlushKey(HKEY) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegGetString(HKEY, const char*, const char*, std::string*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegGetDword(HKEY, const char*, const char*, DWORD*) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegSetString(HKEY, const char*, const char*, std::string_view) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegSetDword(HKEY, const char*, const char*, DWORD) { return ERROR_NOT_SUPPORTED; }
LSTATUS RegListSubkeys(HKEY, const char*, std::vector<std::string>*) { return ERROR_NOT_SUPPORTED; }
void RegistryReload() {}
