// The screen's real resolution, which turns twips into pixels everywhere in
// the program.
#pragma once

#include <windows.h>

#include "win32/dc.h"

namespace holdrim::win {

// axis: LOGPIXELSX or LOGPIXELSY. 96 when the screen cannot say.
inline int screen_dpi(int axis) {
  WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), axis) : 0;
  return dpi > 0 ? dpi : 96;
}

}  // namespace holdrim::win
