// One copy of the program per session. Two copies would share the one
// system-wide Ctrl+Alt+Del suppression: unlocking one would switch it off
// under the other, still locked.
#pragma once

namespace holdrim::win {

enum class Claim {
  kClaimed,
  // Another copy holds the session: its main window has been brought to the
  // front if it is unlocked (while it is locked nothing is shown).
  kOtherCopy,
  // The name that marks the session's copy is held, but no copy's window is
  // there: another program holds it.
  kNameHeld,
};

// Claims the session for this copy. Anything but kClaimed: this copy is to
// end at once, before its notice and without touching the suppression.
// main_class and lock_class: the window classes of FRMmain and FRMlock, by
// which the other copy's windows are found.
Claim claim_the_session(const wchar_t* main_class, const wchar_t* lock_class);

// The program started again by its watchdog: the copy before it is gone or
// going, and whatever still holds the name (that copy's last moments, or
// another program that took it to keep the lock from coming back), this copy
// holds the session now, so that later copies defer to it.
void hold_the_session_name();

}  // namespace holdrim::win
