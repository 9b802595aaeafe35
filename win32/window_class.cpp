/*
 * Looks a class up by name and registers it from the caller's description only when the lookup
 * finds none.
 */
#include "win32/window_class.h"

namespace holdrim::win {

bool register_window_class(HINSTANCE instance, const WindowClass& window_class) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class found keeps its first procedure, style and brush; those passed now are ignored.
  if (GetClassInfoExW(instance, window_class.name, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = window_class.style;
  wc.lpfnWndProc = window_class.proc;
  wc.cbWndExtra = window_class.extra_bytes;
  wc.hInstance = instance;
  wc.hCursor = window_class.cursor;
  wc.hbrBackground = window_class.background;
  wc.lpszClassName = window_class.name;
  // The result is the class's atom, zero on failure.
  return RegisterClassExW(&wc) != 0;
}

}  // namespace holdrim::win
