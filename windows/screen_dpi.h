// The screen's real resolution, which turns twips into pixels everywhere in
// the program.
#pragma once

#include <windows.h>

namespace holdrim::win {

// axis: LOGPIXELSX or LOGPIXELSY. 96 when the screen cannot say.
inline int screen_dpi(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, axis) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace holdrim::win
