// One copy of the program per session. Two copies would share the one
// system-wide Ctrl+Alt+Del suppression: unlocking one would switch it off
// under the other, still locked.
#pragma once

namespace holdrim::win {

// Claims the session for this copy. false: another copy holds it; its main
// window has then been brought to the front if it is unlocked (while it is
// locked nothing is shown), and this copy is to end at once, before its
// notice and without touching the suppression.
bool claim_the_session();

}  // namespace holdrim::win
