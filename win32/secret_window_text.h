// A window's text as a secret: read into a buffer that is wiped after use,
// and overwritten in the window before the window is emptied.
#pragma once

#include <windows.h>

#include <string>

#include "logic/secret_text.h"
#include "logic/wide_text.h"

namespace holdrim::win {

// The UTF-8 of a window's text, with no copy of it, UTF-16 or UTF-8, left
// behind in freed memory.
inline SecretText window_secret_text(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  SecretUnits units(static_cast<std::size_t>(length));
  // The system writes UTF-16 units; char16_t is the same 16 bits as wchar_t.
  const int got = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(units.data()), length + 1);
  units.shorten(got < 0 ? 0 : static_cast<std::size_t>(got));
  return utf8_secret(units.view());
}

// Empties the window's text, writing as many blanks over it first. An edit
// control that deletes text only moves the terminating zero, so the text
// typed stays in its buffer until something is written over it.
inline void wipe_window_text(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length > 0) {
    const std::wstring blanks(static_cast<std::size_t>(length), L' ');
    SetWindowTextW(hwnd, blanks.c_str());
  }
  SetWindowTextW(hwnd, L"");
  // Nothing typed before is left to Undo either.
  SendMessageW(hwnd, EM_EMPTYUNDOBUFFER, 0, 0);
}

}  // namespace holdrim::win
