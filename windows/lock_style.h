// The window styles FRMlock and the covers share.
#pragma once

#include <windows.h>

namespace holdrim::win {

// A popup with no frame at all; a tool window, owned by the hidden owner, so
// the task bar never lists it.
constexpr DWORD kLockStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kLockExStyle = WS_EX_TOOLWINDOW;

// The window text of FRMlock and the covers. Nothing shows it (they have no
// caption); a screen reader announces it when the cover takes the keyboard.
constexpr wchar_t kLockText[] =
    L"Holdrim2: this computer is locked. Type the password and press Enter.";

}  // namespace holdrim::win
