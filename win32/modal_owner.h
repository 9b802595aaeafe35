// The owner of a modal box, given back as it was when the box ends.
#pragma once

#include <windows.h>

namespace holdrim::win {

// A message box or common dialog disables its owner while it runs and enables
// it again when it closes, but not when a WM_QUIT ends it: then the owner
// stays disabled, and FRMmain, which answers nothing while it is disabled
// (a box is open over it), would answer nothing ever again. Another program
// can post that WM_QUIT. Held around the modal call.
class ModalOwner {
 public:
  explicit ModalOwner(HWND owner) : owner_(owner), was_enabled_(owner && IsWindowEnabled(owner)) {}
  ~ModalOwner() {
    if (was_enabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  }
  ModalOwner(const ModalOwner&) = delete;
  ModalOwner& operator=(const ModalOwner&) = delete;

 private:
  HWND owner_;
  bool was_enabled_;
};

}  // namespace holdrim::win
