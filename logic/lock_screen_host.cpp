#include "lock_screen_host.h"

#include "geometry.h"

namespace holdrim {

namespace {
// How often events may put the lock screen back in front between two ticks.
// A program that puts its window back on top each time it is covered is then
// answered about once a second, by the tick, instead of in a loop.
constexpr int kRestoresBetweenTicks = 2;
}  // namespace

LockScreenHost::LockScreenHost(LockScreenFactory& factory, KeySuppression& suppression,
                               MainWindow& main, System& system)
    : factory_(factory), suppression_(suppression), main_(main), system_(system) {}

LockScreenHost::~LockScreenHost() = default;

LockScreen& LockScreenHost::get() {
  if (!screen_) {
    screen_ = factory_.create(*this);
    // Creating FRMlock is what switches Ctrl+Alt+Del off, even when Ok or
    // Apply creates it hidden long before any Lock.
    suppression_.on();
  }
  return *screen_;
}

void LockScreenHost::show() {
  get().show();
  shown_ = true;
  // The system sends a WM_MOUSEMOVE to a window that appears under a still
  // cursor. Remembering where the cursor is now lets that made-up move be
  // told from a real one.
  last_cursor_ = system_.cursor_position();
}

void LockScreenHost::close() {
  if (!screen_) return;
  screen_.reset();
  shown_ = false;
  suppression_.off();
  last_cursor_.reset();
}

void LockScreenHost::on_background_mouse_move(Point cursor) {
  if (last_cursor_ == cursor) return;
  last_cursor_ = cursor;
  bring_prompt_forward();
}

// A key does what a mouse move does, for whoever has no mouse or does not
// think of moving it; the key itself is swallowed by the lock screen, so it
// never lands in the box. The focus goes to the box even when the prompt is
// up already: the one who pressed a key wants to type.
void LockScreenHost::on_key() { bring_prompt_forward(true); }

void LockScreenHost::on_background_click() { bring_prompt_forward(); }

void LockScreenHost::on_picture_click() { bring_prompt_forward(); }

void LockScreenHost::on_disturbed() {
  if (restores_since_tick_ >= kRestoresBetweenTicks) return;  // the next tick sees to it
  if (restore_front()) ++restores_since_tick_;
}

void LockScreenHost::on_tick() {
  restores_since_tick_ = 0;
  restore_front();
}

bool LockScreenHost::restore_front() {
  if (!shown_ || screen_->in_front()) return false;
  screen_->raise();
  // The prompt, when it is up, goes back above the cover, ready for the
  // password (the half-typed text stays).
  if (main_.visible()) {
    main_.show();
    main_.focus(Control::TXTpwd1);
  }
  return true;
}

void LockScreenHost::bring_prompt_forward(bool focus_box) {
  // A prompt dragged off the screen comes back within reach.
  keep_title_bar_inside(main_);
  if (main_.visible() && !focus_box) {
    // Already up, perhaps with a half-typed password: keep it in front and
    // leave the caret where it is.
    main_.show();
    return;
  }
  main_.show();
  main_.focus(Control::TXTpwd1);
}

}  // namespace holdrim
