// Owns FRMlock while it exists: creating it switches key suppression on,
// closing it switches it off. Answers its mouse and key events by bringing
// the password prompt forward, and keeps the shown lock screen in front of
// other programs' windows.
#pragma once

#include <memory>
#include <optional>

#include "key_suppression.h"
#include "ui.h"

namespace holdrim {

class LockScreenHost final : public LockScreenEvents {
 public:
  LockScreenHost(LockScreenFactory& factory, KeySuppression& suppression, MainWindow& main,
                 System& system);
  ~LockScreenHost() override;

  bool exists() const { return screen_ != nullptr; }
  // Shown by Lock and not closed since: the program is locked.
  bool shown() const { return shown_; }
  // The lock screen, created (hidden) first if it does not exist.
  LockScreen& get();
  // Creates it if needed, then shows it.
  void show();
  // Closes and destroys it; a no-op when it does not exist.
  void close();

  void on_background_mouse_move(Point cursor) override;
  void on_key() override;
  void on_background_click() override;
  void on_picture_click() override;
  void on_disturbed() override;

  // TMRend's tick: the regular check that the lock screen is in front.
  void on_tick();

 private:
  // focus_box: put the focus in the password box even when the prompt is
  // up already.
  void bring_prompt_forward(bool focus_box = false);
  // Puts the shown lock screen back in front when it is not, the prompt
  // above it when the prompt is up. true when something had to be done.
  bool restore_front();

  LockScreenFactory& factory_;
  KeySuppression& suppression_;
  MainWindow& main_;
  System& system_;
  std::unique_ptr<LockScreen> screen_;
  std::optional<Point> last_cursor_;
  bool shown_ = false;
  int restores_since_tick_ = 0;
};

}  // namespace holdrim
