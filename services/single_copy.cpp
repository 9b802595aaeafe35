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
  const DWORD error = GetLastError();
  // Access denied: the name exists, made by a copy running with other rights.
  if (mutex ? error != ERROR_ALREADY_EXISTS : error != ERROR_ACCESS_DENIED) return Claim::kClaimed;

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

}  // namespace holdrim::win
