// FRMmain's logic: the start-up, AppState, and one handler per control event.
#pragma once

#include <string_view>

#include "app_state.h"
#include "key_suppression.h"
#include "lock_guard.h"
#include "lock_screen_host.h"
#include "ui.h"

namespace holdrim {

class MainForm final : public MainWindowEvents, public TimerEvents, public SystemEvents {
 public:
  MainForm(MainWindow& window, Timer& timer, Chooser& chooser, System& system,
           LockScreenFactory& lock_factory);

  // Load handling: runs once, before the window is first shown. May end the
  // program (System::end_now).
  void on_load();

  // The window layer's events, dispatched to the handlers below.
  void on_click(Control c) override;
  void on_key_down(Control c) override;
  void on_mouse_down(Control c) override;
  void on_enter(Control c) override;
  void on_change(Control c) override;
  void on_tick() override;  // TMRend
  // A WM_QUIT reached the message loop.
  void on_quit();
  void on_end_session(bool ending) override;
  void on_desktop_switch() override;

  const AppState& state() const { return state_; }
  const LockScreenHost& lock_screen() const { return lock_; }
  const LockGuard& guard() const { return guard_; }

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
  void say(std::string_view message, int style);

  // Password setting.
  void on_cmdtest_click();
  void on_cmdset_click();
  // Locking and unlocking.
  void on_cmdlock_click();
  void on_cmdunlocksys_click();
  // Options panel.
  void on_cmdoptions_click();
  void on_cmdok_click();
  void on_cmdcancel_click();
  void on_cmdapply_click();
  void on_cmdcolor_click();
  void on_piccolor_click();
  void on_cmdbmp_click();
  void on_chkmessage_click();
  void on_chkmessage_keydown();
  void on_chkmessage_mousedown();
  void on_txtmessage_change();
  // Timed log-off and reboot.
  void on_optlogoff_click();
  void on_optreboot_click();
  void on_optnone_click();
  void on_slider1_moved();
  void on_tmrend_tick();
  // Immediate actions.
  void on_cmdlogoff_click();
  void on_cmdreboot_click();
  void on_cmdd_click();
  void on_cmde_click();
  void on_cmdexit_click();
  void on_cmdabout_click();

  MainWindow& window_;
  Timer& timer_;
  Chooser& chooser_;
  System& system_;
  KeySuppression keys_;
  LockScreenHost lock_;
  LockGuard guard_;
  AppState state_;
  bool locked_ = false;  // from Lock to the matching Unlock
  bool set_enabled_before_lock_ = false;  // CMDset's state when Lock took it away
};

}  // namespace holdrim
