#include "services/single_copy.h"

#include <windows.h>

namespace holdrim::win {

namespace {
// "Local\": the session's own namespace, so each signed-in user of a shared
// machine can run a copy.
constexpr wchar_t kMutexName[] = L"Local\\Holdrim2.OneCopy";
}  // namespace

Claim claim_the_session(const wchar_t* main_class, const wchar_t* lock_class) {
  // Never closed: the system releases it when the process ends, however it
  // ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  // No mutex: the name is taken all the same, by a copy running with other
  // rights (access denied) or by an object of another kind (an invalid
  // handle), or the system could make none. Either way this copy does not
  // hold the name, and a copy that went on without it could run beside
  // another.
  if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return Claim::kClaimed;

  // FRMmain exists, hidden, from the first copy's first moments, before its
  // notice.
  HWND main = FindWindowW(main_class, nullptr);
  HWND lock = FindWindowW(lock_class, nullptr);
  if (!main && !lock) return Claim::kNameHeld;
  const bool locked = lock && IsWindowVisible(lock);
  if (main && IsWindowVisible(main) && !locked) {
    // The box the window waits on, if one is open, else the window itself.
    SetForegroundWindow(GetLastActivePopup(main));
  }
  return Claim::kOtherCopy;
}

void hold_the_session_name() {
  CreateMutexW(nullptr, FALSE, kMutexName);  // never closed, as above
}

}  // namespace holdrim::win
