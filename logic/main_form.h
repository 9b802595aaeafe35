// FRMmain's logic: the start-up, AppState, and one handler per control event.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logic/app_state.h"
#include "logic/guess_throttle.h"
#include "logic/key_suppression.h"
#include "logic/lock_guard.h"
#include "logic/lock_record.h"
#include "logic/lock_screen_host.h"
#include "logic/policy.h"
#include "logic/ui.h"
#include "logic/watchdog_keeper.h"
#include "logic/window_sizes.h"

namespace holdrim {

class MainForm final : public MainWindowEvents, public TimerEvents, public SystemEvents {
 public:
  MainForm(MainWindow& window, Timer& timer, Chooser& chooser, System& system,
           LockScreenFactory& lock_factory, Cryptography& crypto, Watchdog& watchdog,
           PolicySource& policies, EventLog& events);

  // Load handling: runs once, before the window is first shown. May end the
  // program (System::end_now).
  void on_load();
  // In place of on_load, in a program its watchdog started again after the
  // one before was lost while locked: no notice, the state of the record
  // taken up, locked at once (the window is never shown unlocked). The
  // record holds a password (the watchdog resumes no other).
  void on_resume(const LockRecord& record);

  // The window layer's events, dispatched to the handlers below.
  void on_click(Control c) override;
  void on_key_down(Control c) override;
  void on_mouse_down(Control c) override;
  void on_enter(Control c) override;
  void on_change(Control c) override;
  void on_user_input(std::optional<Point> cursor) override;
  void on_tick() override;  // TMRend
  // A WM_QUIT reached the message loop.
  void on_quit();
  void on_end_session(bool ending) override;
  void on_desktop_switch() override;
  void on_suspend() override;
  void on_wake() override;
  void on_watchdog_ended() override;
  bool lock_over() const override { return !watchdog_.guarding(); }
  void on_policy_changed() override { apply_policy(); }

  const AppState& state() const { return state_; }
  // The lock's state as it is now, for the watchdog.
  LockRecord record() const;
  const LockScreenHost& lock_screen() const { return lock_; }
  const Policy& policy() const { return policy_; }

 private:
  // The checks Test and Set share: true when both boxes hold the same
  // non-empty text; otherwise answers the first failing check and is false.
  bool passwords_match();
  // Apply and Ok share their first three steps.
  void store_checked_message();
  void apply_picture();
  void apply_color();
  // Leaves the program without leaving Ctrl+Alt+Del switched off or a key
  // held back. Every end the program makes itself passes here.
  void end_program();
  // Every message box of the program: the lock screen hears that one is
  // open.
  int ask(std::string_view message, int style, std::string_view title = kAppTitle);
  // A message box whose answer does not matter.
  void show_message(std::string_view message, int style);
  // While a wrong guess's wait runs the prompt shows what is left of it and
  // Unlock is disabled; at its end both come back.
  void show_wait();

  // Whether a control's events act: the control is one a person could reach
  // now, as far as the logic knows. Another program can enable, show or
  // click any control of the window, so no handler goes by the window's
  // word for it.
  bool reachable(Control c) const;
  bool locked() const { return lock_.shown(); }
  bool folded() const { return height_ <= kCollapsedAtMost; }
  void set_height(double twips);
  // Sized and placed as at the start.
  void place_window();
  void set_swatch(Color color);
  // OPTlogoff's and OPTreboot's captions name the slider's minutes.
  void show_minutes();
  // The record to the watchdog, when one runs.
  void hand_over();
  // Enabled as the handlers would have it, unless the policy pins it.
  void set_enabled(Control c, bool enabled);
  // The policy read again, and what it pins shown in FRMmain and on the
  // lock screen.
  void apply_policy();
  // What a wrong password is answered with, by the policy or the user.
  bool message_checked() const;
  std::string_view wrong_password_message() const;
  // The picture the policy pins, on the cover of a lock, once it is up.
  void load_pinned_picture();
  void report(EventId id, std::vector<std::string> inserts = {});
  // Apply or Ok armed the countdown for the action chosen now.
  void report_armed();
  // After Lock and once a tick while locked: when the lock screen, the
  // keyboard hook or the access rules do not hold, the system's own lock
  // takes over, once a lock, and the user is told what failed.
  void check_holding();

  // The handlers, named for what they do; on_click and the other events map
  // each control to its own.
  // Password setting.
  void on_test_click();
  void on_set_password_click();
  // Locking and unlocking.
  void on_lock_click();
  void on_unlock_click();
  // Options panel.
  void on_options_click();
  void on_ok_click();
  void on_cancel_click();
  void on_apply_click();
  void on_color_click();
  void on_swatch_click();
  void on_bitmap_click();
  void on_message_check_click();
  void on_message_check_key_down();
  void on_message_check_mouse_down();
  void on_message_change();
  // Timed log-off and reboot.
  void on_logoff_option_click();
  void on_reboot_option_click();
  void on_no_action_option_click();
  void on_minutes_slider_moved();
  void on_countdown_tick();
  // Immediate actions.
  void on_logoff_click();
  void on_reboot_click();
  void on_disable_click();
  void on_enable_click();
  void on_exit_click();
  void on_about_click();

  MainWindow& window_;
  Timer& timer_;
  Chooser& chooser_;
  System& system_;
  Cryptography& crypto_;
  PolicySource& policies_;
  EventLog& events_;
  KeySuppression suppression_;
  LockScreenHost lock_;
  LockGuard guard_;
  WatchdogKeeper watchdog_;
  AppState state_;
  GuessThrottle throttle_;
  int wait_shown_ = 0;  // the seconds the prompt shows; 0: no wait shown
  // FRMmain as the logic set it.
  double height_ = kCollapsedHeight;
  bool set_enabled_ = false;    // CMDset: a passing Test enables it
  bool apply_enabled_ = false;  // CMDapply: the options panel's unapplied changes
  bool slider_enabled_ = false;
  bool set_enabled_before_lock_ = false;  // CMDset's state when Lock took it away
  bool minutes_shown_ = false;            // the options' captions name the minutes
  bool holding_failed_ = false;           // told, since the last Lock
  Color swatch_ = kBlack;                 // PICcolor as the logic set it
  // What Apply or Ok gave the lock screen that exists now: a colour, and the
  // picture file it loaded.
  std::optional<Color> lock_color_;
  std::string lock_picture_;
  Policy policy_;
  bool applying_policy_ = false;  // the policy's own changes of the controls
  // The user's own TXTmessage and CHKmessage while the policy pins them.
  std::string own_message_text_;
  bool own_message_checked_ = false;
};

}  // namespace holdrim
