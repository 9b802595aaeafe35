// One copy of the program per session. Two copies would share the one
// system-wide Ctrl+Alt+Del suppression: unlocking one would switch it off
// under the other, still locked.
#pragma once

namespace holdrim::win {

// Claims the session for this copy. false: another copy holds it; its main
// window has then been brought to the front if it is unlocked (while it is
// locked nothing is shown), and this copy is to end at once, before its
// notice and without touching the suppression.
// main_class and lock_class: the window classes of FRMmain and FRMlock, by
// which the other copy's windows are found.
bool claim_the_session(const wchar_t* main_class, const wchar_t* lock_class);

}  // namespace holdrim::win
