#include "logic/lock_screen_host.h"

#include "logic/geometry.h"
#include "logic/typed_text.h"

namespace holdrim {

namespace {
// How often events may put the lock screen back in front between two ticks.
// A program that puts its window back on top each time it is covered is then
// answered about once a second, by the tick, instead of in a loop.
constexpr int kRestoresBetweenTicks = 2;
// A window that is above the cover again after it was put back beneath it
// this often within this many ticks is fighting the cover, perhaps to show a
// fake prompt over it: the system's own lock, which no program can fake,
// takes over.
constexpr std::size_t kFightPutBacks = 3;
constexpr int kFightTicks = 5;
}  // namespace

LockScreenHost::LockScreenHost(LockScreenFactory& factory, KeySuppression& suppression,
                               MainWindow& main, System& system, EventLog& events)
    : factory_(factory),
      suppression_(suppression),
      main_(main),
      system_(system),
      events_(events) {}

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
  show_failed_ = !get().show();
  shown_ = true;
  shape_lost_ = false;
  ticks_ = 0;
  put_backs_.clear();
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
  idle_ticks_ = 0;
}

bool LockScreenHost::cursor_moved(Point cursor) {
  if (last_cursor_ == cursor) return false;
  last_cursor_ = cursor;
  return true;
}

void LockScreenHost::on_background_mouse_move(Point cursor) {
  if (!cursor_moved(cursor)) return;
  bring_prompt_forward();
}

// A key does what a mouse move does, for whoever has no mouse or does not
// think of moving it. The focus goes to the box even when the prompt is up
// already: the one who pressed a key wants to type. What the key typed comes
// next (on_typed); the keys after it reach the box itself.
void LockScreenHost::on_key() { bring_prompt_forward(true); }

// Whoever types the password straight onto the cover, as onto the system's
// own lock screen, gets in at the first try: the character of the key that
// called the prompt goes into the box. Space, Enter, Esc, Tab and the like
// only call the prompt (an Enter that called it must not press Unlock), and
// a held key types once, as it does in the box.
void LockScreenHost::on_typed(std::string_view text, bool repeated) {
  if (!shown_ || repeated || boxes_open_ > 0 || !main_.visible() || !is_visible_text(text)) return;
  main_.type_into(Control::TXTpwd1, text);
}

void LockScreenHost::on_background_click() { bring_prompt_forward(); }

void LockScreenHost::on_picture_click() { bring_prompt_forward(); }

void LockScreenHost::on_prompt_input(std::optional<Point> cursor) {
  if (cursor && !cursor_moved(*cursor)) return;
  seen_input();
}

void LockScreenHost::on_box_opened() { ++boxes_open_; }

void LockScreenHost::on_box_closed() {
  if (boxes_open_ > 0) --boxes_open_;
  seen_input();  // answering it was a key or a click
}

LockScreenHost::Fault LockScreenHost::fault() {
  if (!shown_) return Fault::kNone;
  if (show_failed_) return Fault::kNotShown;
  if (!screen_->painted()) return Fault::kNotPainted;
  return Fault::kNone;
}

// The shape is put back on every disturbance, with no limit: each repair
// answers one change another program made.
void LockScreenHost::on_disturbed() {
  keep_shape();
  if (restores_since_tick_ >= kRestoresBetweenTicks) return;  // the next tick sees to it
  if (restore_front()) ++restores_since_tick_;
}

void LockScreenHost::on_tick() {
  ++ticks_;
  restores_since_tick_ = 0;
  keep_shape();
  restore_front();
  if (!shown_ || !main_.visible() || boxes_open_ > 0) {
    idle_ticks_ = 0;
    return;
  }
  if (++idle_ticks_ >= kPromptIdleTicks) send_prompt_back();
}

void LockScreenHost::on_power_change() {
  if (!shown_) return;
  screen_->fit_to_monitors();
  keep_shape();
  if (boxes_open_ > 0 || !main_.visible()) {
    if (boxes_open_ == 0) main_.wipe_text(Control::TXTpwd1);
    restore_front();
    return;
  }
  send_prompt_back();
}

// A prompt that a passer-by called up, or that the owner left half-typed,
// does not stay over the cover with what was typed in it.
void LockScreenHost::send_prompt_back() {
  idle_ticks_ = 0;
  main_.hide();
  main_.wipe_text(Control::TXTpwd1);
  // The cover has the keyboard again, so the next key calls the prompt. The
  // cursor's place now is no move: the system sends the cover a made-up one
  // as the prompt disappears from above the still cursor.
  screen_->raise();
  last_cursor_ = system_.cursor_position();
}

void LockScreenHost::keep_shape() {
  if (!shown_) return;
  const bool kept = screen_->keep_shape();
  // Asked once for each loss: asking again every second would lock the
  // owner out again each time the system's lock let them back in.
  if (!kept && !shape_lost_) {
    system_.lock_workstation();
    events_.report({EventId::kHandedToSystemLock, {std::string(event_text::kShapeLost)}});
  }
  shape_lost_ = !kept;
}

bool LockScreenHost::restore_front() {
  if (!shown_ || screen_->in_front()) return false;
  while (!put_backs_.empty() && ticks_ - put_backs_.front() >= kFightTicks) put_backs_.pop_front();
  if (!system_.default_desktop_has_input()) {
    // The secure desktop or the system's lock has the input and nothing
    // can be in front of it; that is no fight.
    put_backs_.clear();
  } else if (put_backs_.size() >= kFightPutBacks) {
    put_backs_.clear();
    system_.lock_workstation();  // the program stays locked behind it
    events_.report({EventId::kHandedToSystemLock, {std::string(event_text::kFight)}});
  } else {
    put_backs_.push_back(ticks_);
  }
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
  seen_input();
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
