// UTF-8 inside the program, UTF-16 at the Win32 boundary.
// wchar_t is the 16-bit unit of Windows here.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "logic/wide_text.h"

namespace holdrim::win {

// Lossless both ways (see logic/wide_text.h): an unpaired surrogate in a
// window's text survives the trip through the program's UTF-8, so two
// different texts never compare equal. The system's CP_UTF8 conversion would
// turn each one into U+FFFD.
inline std::wstring widen(std::string_view s) {
  const std::u16string units = utf16_from_utf8(s);
  return std::wstring(units.begin(), units.end());
}

inline std::string narrow(std::wstring_view w) {
  return utf8_from_utf16(std::u16string(w.begin(), w.end()));
}

// Text of any window, whatever its length.
inline std::wstring window_text(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return w;
}

}  // namespace holdrim::win
