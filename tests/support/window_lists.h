// Lists of windows, for the tools that look at the program from outside (the
// end-to-end driver and the benchmark's stopwatch).
#pragma once

#include <windows.h>

#include <vector>

namespace holdrim::win {

namespace detail {
// Named, not a lambda: the 32-bit build needs the stdcall convention.
inline BOOL CALLBACK collect_window(HWND hwnd, LPARAM out) {
  reinterpret_cast<std::vector<HWND>*>(out)->push_back(hwnd);
  return TRUE;
}
}  // namespace detail

inline std::vector<HWND> top_level_windows() {
  std::vector<HWND> result;
  EnumWindows(detail::collect_window, reinterpret_cast<LPARAM>(&result));
  return result;
}

// Every descendant of `parent`, children of children included.
inline std::vector<HWND> descendant_windows(HWND parent) {
  std::vector<HWND> result;
  EnumChildWindows(parent, detail::collect_window, reinterpret_cast<LPARAM>(&result));
  return result;
}

}  // namespace holdrim::win
