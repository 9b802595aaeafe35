// Registering a window class of the program.
#pragma once

#include <windows.h>

namespace holdrim::win {

struct WindowClass {
  const wchar_t* name = nullptr;
  WNDPROC proc = nullptr;
  UINT style = 0;
  int extra_bytes = 0;  // cbWndExtra: per-window slots for GetWindowLongPtrW
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;  // nullptr: the window paints its own
};

// Registers the class unless it is registered already, so that a window
// made more than once per run (the lock screen) can ask each time. True when
// the class exists afterwards.
bool register_window_class(HINSTANCE instance, const WindowClass& window_class);

// The standard arrow, for classes whose windows show no cursor of their own.
inline HCURSOR arrow_cursor() { return LoadCursorW(nullptr, IDC_ARROW); }

}  // namespace holdrim::win
