#include "windows/lock_window.h"

namespace holdrim::win {

LockWindowFactory::LockWindowFactory(HINSTANCE instance, HWND owner)
    : instance_(instance), owner_(owner) {}

std::unique_ptr<LockScreen> LockWindowFactory::create(LockScreenEvents&) { return nullptr; }

}  // namespace holdrim::win
