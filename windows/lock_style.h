// The window styles FRMlock and the covers share.
#pragma once

#include <windows.h>

namespace holdrim::win {

// A popup with no frame at all; a tool window, owned by the hidden owner, so
// the task bar never lists it.
constexpr DWORD kLockStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kLockExStyle = WS_EX_TOOLWINDOW;

}  // namespace holdrim::win
