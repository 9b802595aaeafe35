// Holdrim2's entry: builds the windows and the services, hands them to the
// main window's logic, and runs the message loop. The program ends only
// through System::end_now, after the logic's clean-up (MainForm). The same
// file is also the program's watchdog (services/watchdog_process.h).
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>

#include <optional>
#include <utility>

#include "logic/main_form.h"
#include "services/cryptography.h"
#include "services/desktop_watch.h"
#include "services/fail_closed.h"
#include "services/own_file.h"
#include "services/policy_store.h"
#include "services/process_guard.h"
#include "services/secret_memory.h"
#include "services/single_copy.h"
#include "services/watchdog_process.h"
#include "services/watchdog_program.h"
#include "services/win_system.h"
#include "win32/thread_stack.h"
#include "windows/common_dialogs.h"
#include "windows/lock_window.h"
#include "windows/main_window.h"
#include "windows/timer_filter.h"
#include "windows/win_timer.h"
#include "windows/window_ids.h"

namespace {

// The next message for the loop, false when there is none to handle. While a
// watchdog runs the loop waits on its process too, and its end is told to
// the logic at once; a message box's modal loop leaves that to the tick.
bool next_message(MSG& msg, holdrim::win::WinWatchdog& watchdog, holdrim::MainForm& form) {
  if (HANDLE watched = watchdog.process()) {
    // The process comes first: a stream of messages does not hide its end.
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(1, &watched, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      watchdog.forget_ended();
      form.on_watchdog_ended();
      return false;
    }
    if (woke != WAIT_FAILED) return PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE;
  }
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == -1) return false;  // an error, not an end: the loop goes on
  if (got == 0) msg.message = WM_QUIT;
  return true;
}

// Until the program ends, through System::end_now.
[[noreturn]] void run_message_loop(holdrim::win::WinMainWindow& window,
                                   holdrim::win::WinWatchdog& watchdog, holdrim::MainForm& form) {
  MSG msg;
  for (;;) {
    if (!next_message(msg, watchdog, form)) continue;
    if (msg.message == WM_QUIT) {
      // Which the program never posts: the logic ignores it while locked and
      // otherwise ends the program through its clean-up.
      form.on_quit();
      continue;
    }
    if (holdrim::win::TimerFilter::forged(msg)) continue;
    // The main window's dialog manager dispatches what it does not keep.
    if (!window.pre_translate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Whether this copy goes on as the program: the one of the session, or the
// one its watchdog started again. Otherwise the exit code it ends with.
std::optional<int> claim_the_session(bool resumed) {
  if (resumed) {
    holdrim::win::hold_the_session_name();
    return std::nullopt;
  }
  switch (holdrim::win::claim_the_session(holdrim::kMainClass, holdrim::kLockClass)) {
    case holdrim::win::Claim::kClaimed:
      return std::nullopt;
    case holdrim::win::Claim::kOtherCopy:
      return 0;  // it is shown, or locked
    case holdrim::win::Claim::kNameHeld:
      // Ending without a word would look like a program that never started.
      MessageBoxW(nullptr,
                  L"Holdrim2 cannot start: another program holds the name by which Holdrim2 "
                  L"makes sure one copy runs in a session, and no copy of Holdrim2 is running. "
                  L"End that program, or sign out and in again, then start Holdrim2 again.",
                  L"Holdrim2", MB_OK | MB_ICONSTOP);
      return 1;
  }
  return 1;
}

// What the process sets up before its first window.
void prepare_the_process() {
  holdrim::win::install_fault_handlers();
  holdrim::win::keep_secrets_off_the_page_file();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // COM, for the pictures, starts with the first one (windows/picture.cpp).
}

// The windows and services, handed to the main window's logic; then the
// program shown, or locked at once from the record of a copy that its
// watchdog started again, and the message loop.
int run_the_program(HINSTANCE instance, std::optional<holdrim::win::TakenOver> resumed) {
  const holdrim::win::TimerFilter timer_filter;
  holdrim::win::WinWatchdog watchdog;
  holdrim::win::WinSystem system(watchdog);
  holdrim::win::WinMainWindow window(instance);
  if (!window.hwnd()) {
    // Without FRMmain there is nothing to show or to lock with: say so rather
    // than run on with no window.
    MessageBoxW(nullptr, L"Holdrim2 could not create its main window.", L"Holdrim2",
                MB_OK | MB_ICONSTOP);
    return 1;
  }
  holdrim::win::WinTimer timer(window.hwnd());
  holdrim::win::WinChooser chooser;
  chooser.set_owner(window.hwnd());
  holdrim::win::WinLockScreenFactory lock_factory(instance, window.owner());
  holdrim::win::WinCryptography crypto;
  holdrim::win::WinPolicySource policies;
  holdrim::MainForm form(window, timer, chooser, system, lock_factory, crypto, watchdog, policies,
                         system.event_log());

  window.set_events(&form);
  window.set_session_events(&form);
  holdrim::win::DesktopWatch desktop_watch(form);
  system.set_reports_desktop_switches(desktop_watch.reports_switches());
  system.set_window(window.hwnd());
  window.set_timer_handler([&](UINT_PTR id) {
    if (!system.on_timer(id)) timer.on_timer(id);
  });
  timer.set_events(&form);

  watchdog.set_window(window.hwnd());
  if (resumed) {
    // The watchdog of a program that was lost, locked at once from its
    // record: FRMmain is never shown unlocked, and a watchdog of its own
    // starts once its cover is painted.
    form.on_resume(resumed->record);
    system.event_log().report(std::move(resumed->lost));
    system.event_log().report({holdrim::EventId::kProgramRestarted, {}});
    resumed.reset();
    if (form.lock_over()) window.show();
  } else {
    form.on_load();  // may end the program
    window.show();   // the focus starts on CMDexit
  }
  run_message_loop(window, watchdog, form);
}

int run(HINSTANCE instance) {
  // First of all, in the program and its watchdog alike: the program's file
  // stays where it is, as it is, while any copy runs.
  holdrim::win::hold_own_file();
  // Before anything else, in the program and its watchdog alike: other
  // programs of the user keep their hands off both.
  holdrim::win::guard_this_process();
  // The first thread's stack, which Wine zeroed as it started, back to the
  // system: close to a megabyte less resident all through the run, in the
  // program and its watchdog alike.
  holdrim::win::give_back_unused_stack();
  // A watchdog returns from here only when the program it watched is lost,
  // with the record it takes the lock up with.
  std::optional<holdrim::win::TakenOver> resumed = holdrim::win::take_handover();
  if (const std::optional<int> code = claim_the_session(resumed.has_value())) return *code;
  prepare_the_process();
  return run_the_program(instance, std::move(resumed));
}

}  // namespace

#ifdef __MINGW32__
// mingw-w64's start-up hands wmain a copy of the arguments of its own, which
// would keep a password given on the command line for the whole run (its
// library wmain passes only the command line on to wWinMain). The password is
// read from the system's command line later, when the notice is accepted.
int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) SecureZeroMemory(argv[i], wcslen(argv[i]) * sizeof(wchar_t));
  return run(GetModuleHandleW(nullptr));
}
#else
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return run(instance); }
#endif
