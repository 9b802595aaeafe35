// What FRMlock and the covers keep while shown, whatever another program
// asks of them: no window region (a hole would show the desktop), the styles
// and extended styles they were made with (a layered or transparent cover
// lets the eye or the mouse through, a child cover lives inside another
// window), the desktop as parent and the program's hidden window as owner.
// Place, size and z-order are kept by the lock screen itself.
#pragma once

#include <windows.h>

namespace holdrim::win {

class LockShape {
 public:
  // Takes the shape `hwnd` has now, at its making.
  void take(HWND hwnd, HWND owner);

  // WM_STYLECHANGING: a change of the kept styles is refused at once, the
  // rest (shown, enabled, topmost) goes through.
  void keep_styles(WPARAM which, STYLESTRUCT& change) const;
  // Puts back what was changed. false: something could not be put back.
  // The window region is looked at only `with_region`: asking for it is a
  // call to the window server, and a region comes only with a change of
  // the window's place (WM_WINDOWPOSCHANGED), which the caller sees.
  bool restore(HWND hwnd, bool with_region) const;

 private:
  bool intact(HWND hwnd, bool with_region) const;

  bool taken_ = false;
  HWND owner_ = nullptr;
  DWORD style_ = 0;
  DWORD ex_style_ = 0;
};

}  // namespace holdrim::win
