#include "win32/system_dll.h"

#include <string>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace holdrim::win {

HMODULE system_dll(const wchar_t* name) {
  // The flag loads from the system directory only, the DLL's own dependencies
  // too. Systems without it (Windows 7 lacking its update) refuse the flag;
  // then the full path does the same for the DLL, and the altered search path
  // looks for its dependencies beside it before the program's folder.
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  wchar_t directory[MAX_PATH];
  const UINT length = GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(directory, length);
  path += L'\\';
  path += name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace holdrim::win
