// FRMlock: the borderless full-screen cover, with PIClock centred on it and a
// plain cover of the same colour on every further monitor.
#pragma once

#include <windows.h>

#include <memory>

#include "logic/ui.h"

namespace holdrim::win {

class WinLockScreenFactory final : public LockScreenFactory {
 public:
  // owner: the program's hidden owner window, which keeps the cover off the
  // task bar.
  WinLockScreenFactory(HINSTANCE instance, HWND owner);
  std::unique_ptr<LockScreen> create(LockScreenEvents& events) override;

 private:
  HINSTANCE instance_;
  HWND owner_;
};

}  // namespace holdrim::win
