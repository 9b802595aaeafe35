#include "services/fail_closed.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "services/key_hook.h"
#include "win32/screen_saver_running.h"

namespace holdrim::win {

namespace {

std::atomic<bool> g_suppression_on{false};
std::atomic<bool> g_lock_shown{false};
HotkeysSwitchedOff g_hotkeys;
std::atomic<bool> g_failed{false};

// The last thing the process does: let go, then hand the desktop to the
// system's own lock if it was locked. (LockWorkStation only asks; it fails
// where the system has none, under Wine say, and then there is nothing more
// a broken process can do.)
void fail_closed() {
  if (g_failed.exchange(true)) return;
  const bool shown = g_lock_shown.load();
  release_held();
  if (shown) LockWorkStation();
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS*) {
  fail_closed();
  // Ends the process quietly with the exception's code.
  return EXCEPTION_EXECUTE_HANDLER;
}

void on_terminate() {
  fail_closed();
  std::abort();
}

}  // namespace

void note_suppression(bool on) { g_suppression_on.store(on); }
void note_lock_shown(bool shown) { g_lock_shown.store(shown); }
void hotkeys_off() {
  SystemHotkeyFlags flags;
  g_hotkeys.switch_off(flags);
}
Hotkeys hotkeys_noted() { return g_hotkeys.noted(); }

void hotkeys_back() {
  SystemHotkeyFlags flags;
  g_hotkeys.switch_back(flags);
}

void release_held() {
  KeyHook::remove_now();
  if (g_suppression_on.exchange(false)) set_screen_saver_running(false);
  hotkeys_back();
}

void install_fault_handlers() {
  SetUnhandledExceptionFilter(on_unhandled_exception);
  std::set_terminate(on_terminate);
}

}  // namespace holdrim::win
