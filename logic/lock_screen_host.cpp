#include "lock_screen_host.h"

namespace holdrim {

LockScreenHost::LockScreenHost(LockScreenFactory& factory, KeySuppression& keys, MainWindow& main,
                               System& system)
    : factory_(factory), keys_(keys), main_(main), system_(system) {}

LockScreenHost::~LockScreenHost() = default;

LockScreen& LockScreenHost::get() {
  if (!screen_) {
    screen_ = factory_.create(*this);
    // Creating FRMlock is what switches Ctrl+Alt+Del off, even when Ok or
    // Apply creates it hidden long before any Lock.
    keys_.on();
  }
  return *screen_;
}

void LockScreenHost::show() {
  get().show();
  // The system sends a WM_MOUSEMOVE to a window that appears under a still
  // cursor. Remembering where the cursor is now lets that made-up move be
  // told from a real one.
  last_cursor_ = system_.cursor_position();
}

void LockScreenHost::close() {
  if (!screen_) return;
  screen_.reset();
  keys_.off();
  last_cursor_.reset();
}

void LockScreenHost::on_background_mouse_move(Point cursor) {
  if (last_cursor_ == cursor) return;
  last_cursor_ = cursor;
  bring_prompt_forward();
}

void LockScreenHost::on_background_click() { bring_prompt_forward(); }

void LockScreenHost::on_picture_click() { bring_prompt_forward(); }

void LockScreenHost::bring_prompt_forward() {
  if (main_.visible()) {
    // Already up, perhaps with a half-typed password: keep it in front and
    // leave the caret where it is.
    main_.show();
    return;
  }
  main_.show();
  main_.focus(Control::TXTpwd1);
}

}  // namespace holdrim
