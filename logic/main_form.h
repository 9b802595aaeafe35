// FRMmain's logic: the start-up, AppState, and one handler per control event.
#pragma once

#include "app_state.h"
#include "key_suppression.h"
#include "lock_screen_host.h"
#include "ui.h"

namespace holdrim {

class MainForm final : public MainWindowEvents, public TimerEvents {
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
  void on_change(Control c) override;
  void on_tick() override;  // TMRend

  const AppState& state() const { return state_; }
  const LockScreenHost& lock_screen() const { return lock_; }

 private:
  MainWindow& window_;
  Timer& timer_;
  Chooser& chooser_;
  System& system_;
  KeySuppression keys_;
  LockScreenHost lock_;
  AppState state_;
};

}  // namespace holdrim
