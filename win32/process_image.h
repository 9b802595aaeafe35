// The program file a process runs, as the system names it: the same function
// names both sides' files, so two names compare. It still names the file of
// a process that has just ended.
#pragma once

#include <windows.h>

#include <string>

namespace holdrim::win {

inline std::wstring image_of(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

}  // namespace holdrim::win
