// The keyboard layout on the password prompt: the layout's two letters in a
// small box just below the password box, where the Caps Lock warning then
// starts beside it, so that the owner sees which layout the password is
// typed in. The window's text is the layout's full name, which a screen
// reader reads; its GWLP_USERDATA the layout shown.
#pragma once

#include <windows.h>

namespace holdrim::win {

class LayoutIndicator {
 public:
  LayoutIndicator() = default;
  LayoutIndicator(const LayoutIndicator&) = delete;
  LayoutIndicator& operator=(const LayoutIndicator&) = delete;

  // Made hidden in `window`, just below `box`, in the box's font. The window
  // destroys it.
  void create(HWND window, HWND box);
  // Shown with the layout of the window's thread now, or hidden.
  void show(bool on);
  // The thread's layout may have changed (WM_INPUTLANGCHANGE, the prompt
  // shown again): read again. Only the system's word counts: a change
  // another program merely tells of shows nothing.
  void update();
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  HWND hwnd_ = nullptr;
};

}  // namespace holdrim::win
