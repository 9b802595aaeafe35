// Mouse messages.
#pragma once

#include <windows.h>

namespace holdrim::win {

// A press of any mouse button. (A class without CS_DBLCLKS gets a second
// click as another button-down.)
inline bool is_button_down(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_XBUTTONDOWN;
}

}  // namespace holdrim::win
