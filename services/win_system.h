// The operating system's services as the logic needs them, over user32,
// gdi32 and advapi32.
#pragma once

#include <windows.h>

#include "logic/ui.h"
#include "services/event_log.h"
#include "services/key_hook.h"
#include "services/watchdog_program.h"

namespace holdrim::win {

class WinSystem final : public System {
 public:
  // The program's side of its watchdog, which a dismissed one's end takes
  // along (end_now).
  explicit WinSystem(WinWatchdog& watchdog) : watchdog_(watchdog) {}

  void set_key_suppression(bool on) override;
  void set_task_keys_held(bool on) override;
  bool task_keys_failed() const override;
  bool access_rules_failed() const override;
  void remake_task_keys_hook() override;
  void set_accessibility_hotkeys_off(bool off) override;
  void set_lock_shown(bool shown) override;
  bool lock_workstation() override;
  bool default_desktop_has_input() const override;
  bool reports_desktop_switches() const override { return desktop_switch_events_; }
  void log_off() override;
  void reboot() override;
  bool session_ending() const override;
  int message_box(std::string_view text, int style, std::string_view title) override;
  SecretText take_command_line() override;
  std::uint64_t milliseconds() const override;
  Size screen_size() const override;
  Point cursor_position() const override;
  void end_now() override;

  // The event log, which the program's end waits on a moment.
  WinEventLog& event_log() { return event_log_; }
  // Whether the desktop watch (services/desktop_watch.h) hears of switches.
  void set_reports_desktop_switches(bool reported) { desktop_switch_events_ = reported; }
  // FRMmain, whose timer starts the keyboard hook's thread and switches the
  // accessibility hotkeys off once the thread's pending painting is done: at
  // Lock, after the cover is painted rather than before.
  // Records for the event log wait for the same timer.
  void set_window(HWND main) {
    main_ = main;
    event_log_.set_starter([this] { after_paint(); });
  }
  // WM_TIMER of FRMmain: true when the timer was this one's.
  bool on_timer(UINT_PTR id);

 private:
  void after_paint();
  void hold_keys_if_due();

  HWND main_ = nullptr;
  // To be done once painted: the keys held, the accessibility hotkeys off,
  // the event log's writer started.
  bool keys_due_ = false;
  bool hotkeys_due_ = false;
  KeyHook key_hook_;
  WinWatchdog& watchdog_;
  WinEventLog event_log_;
  bool desktop_switch_events_ = false;
};

}  // namespace holdrim::win
