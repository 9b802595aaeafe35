// Owns FRMlock while it exists: creating it switches key suppression on,
// closing it switches it off. Answers its mouse and key events by bringing
// the password prompt forward (a key that types a character types it into
// the box), sends a prompt left alone back beneath it, and keeps the shown
// lock screen in front of other programs' windows.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "logic/key_suppression.h"
#include "logic/ui.h"

namespace holdrim {

class LockScreenHost final : public LockScreenEvents {
 public:
  LockScreenHost(LockScreenFactory& factory, KeySuppression& suppression, MainWindow& main,
                 System& system, EventLog& events);
  ~LockScreenHost() override;

  bool exists() const { return screen_ != nullptr; }
  // Shown by Lock and not closed since: the program is locked.
  bool shown() const { return shown_; }

  // What keeps the shown lock screen from covering the screen.
  enum class Fault { kNone, kNotShown, kNotPainted };
  // Asked after Lock and once a tick.
  Fault fault();
  // The lock screen, created (hidden) first if it does not exist.
  LockScreen& get();
  // Creates it if needed, then shows it.
  void show();
  // Closes and destroys it; a no-op when it does not exist.
  void close();

  void on_background_mouse_move(Point cursor) override;
  void on_key() override;
  void on_typed(std::string_view text, bool repeated) override;
  void on_background_click() override;
  void on_picture_click() override;
  void on_disturbed() override;

  // A key or a mouse move in the prompt (FRMmain); cursor as for
  // MainWindowEvents::on_user_input.
  void on_prompt_input(std::optional<Point> cursor);
  // A message box of the program opens or closes; while one is open the
  // prompt stays up.
  void on_box_opened();
  void on_box_closed();

  // TMRend's tick: the regular check that the lock screen is in front, and
  // the clock of a prompt left alone.
  void on_tick();
  // The system goes to sleep or hibernation, or woke from it: whoever is
  // there at the wake is not whoever left the prompt up. The prompt goes
  // back beneath the cover, its box emptied (before the sleep, so that the
  // screen shows the cover alone as it wakes, and at the wake once more),
  // and the cover is fitted to the monitors as they are now and put back in
  // front. A message box of the program that is open stays, with the
  // prompt, until its OK.
  void on_power_change();

  // Ticks with neither a key nor a mouse move after which a prompt that was
  // called up and left goes back beneath the cover, its box emptied.
  static constexpr int kPromptIdleTicks = 60;

 private:
  // focus_box: put the focus in the password box even when the prompt is
  // up already.
  void bring_prompt_forward(bool focus_box = false);
  // Puts the shown lock screen back in front when it is not, the prompt
  // above it when the prompt is up. true when something had to be done.
  bool restore_front();
  // Someone is there: the idle clock starts again.
  void seen_input() { idle_ticks_ = 0; }
  // A real move to a new place, not one made up for a window that appeared
  // under a still cursor.
  bool cursor_moved(Point cursor);
  void send_prompt_back();
  // Puts back what another program changed of the cover's shape; what cannot
  // be put back is handed to the system's lock.
  void keep_shape();

  LockScreenFactory& factory_;
  KeySuppression& suppression_;
  MainWindow& main_;
  System& system_;
  EventLog& events_;
  std::unique_ptr<LockScreen> screen_;
  std::optional<Point> last_cursor_;
  bool shown_ = false;
  bool show_failed_ = false;
  bool shape_lost_ = false;  // the system's lock has been asked for it
  int restores_since_tick_ = 0;
  int idle_ticks_ = 0;  // ticks since the last key or mouse move, the prompt up
  int boxes_open_ = 0;
  int ticks_ = 0;              // since the lock screen was shown
  std::deque<int> put_backs_;  // the ticks at which it was put back in front, oldest first
};

}  // namespace holdrim
