// The warning that Caps Lock is on, beside a password box that has the
// focus. Windows' own password boxes (common controls 6) show one of their
// own, a balloon; Wine's show none. The program shows its warning only where
// the system shows none, so that there is one warning on the screen, never
// two.
#pragma once

#include <windows.h>

namespace holdrim::win {

class CapsLockWarning {
 public:
  CapsLockWarning() = default;
  CapsLockWarning(const CapsLockWarning&) = delete;
  CapsLockWarning& operator=(const CapsLockWarning&) = delete;

  // Warns for this password box from now on, for the box's life: while it
  // has the focus and Caps Lock is on. Does nothing where the system warns.
  void watch(HWND box);
  // The window the box is in moved: the warning goes along.
  void follow();
  // While `window` (a child of the box's window, just below the box) is
  // shown, the warning starts right of it rather than at the box's left.
  void set_beside(HWND window) { beside_ = window; }

 private:
  static LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                   DWORD_PTR self);
  static LRESULT CALLBACK warning_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void update(HWND box);
  void show_under(HWND box);
  void hide();

  // Made on first need, owned by the box's window, which destroys it: the
  // object never does (its owner, FRMmain, goes before it).
  HWND warning_ = nullptr;
  HWND box_ = nullptr;  // the box it is shown for, or null while hidden
  HWND beside_ = nullptr;
};

}  // namespace holdrim::win
