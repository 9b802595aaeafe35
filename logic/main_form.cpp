#include "logic/main_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "logic/geometry.h"
#include "logic/wide_text.h"

namespace holdrim {

namespace {
constexpr int kTickMs = 1000;

// Why a password could never be typed into the password box, if it could:
// the box takes at most kTextLimit units, and Tab, Enter and the other
// control characters move the focus or press a button instead of being
// typed.
static_assert(kTextLimit == 4096, "text::kCommandLinePasswordTooLong names the limit");
std::optional<std::string_view> untypeable(std::string_view password) {
  for (const unsigned char c : password)
    if (c < 0x20 || c == 0x7F) return text::kCommandLinePasswordUntypeable;
  if (utf16_length(password) > static_cast<std::size_t>(kTextLimit))
    return text::kCommandLinePasswordTooLong;
  return std::nullopt;
}
}  // namespace

MainForm::MainForm(MainWindow& window, Timer& timer, Chooser& chooser, System& system,
                   LockScreenFactory& lock_factory, Cryptography& crypto, Watchdog& watchdog,
                   PolicySource& policies, EventLog& events)
    : window_(window),
      timer_(timer),
      chooser_(chooser),
      system_(system),
      crypto_(crypto),
      policies_(policies),
      events_(events),
      suppression_(system),
      lock_(lock_factory, suppression_, window, system, events),
      guard_(system, events),
      watchdog_(system, watchdog, events) {}

int MainForm::ask(std::string_view message, int style, std::string_view title) {
  lock_.on_box_opened();
  const int answer = system_.message_box(message, style, title);
  lock_.on_box_closed();
  return answer;
}

void MainForm::show_message(std::string_view message, int style) { ask(message, style); }

void MainForm::set_height(double twips) {
  height_ = twips;
  window_.set_height(twips);
}

// The user's swatch, which a pinned colour shows over.
void MainForm::set_swatch(Color color) {
  swatch_ = color;
  window_.set_swatch_color(policy_.lock_color.value_or(color));
}

void MainForm::set_enabled(Control c, bool enabled) {
  if (c == Control::CMDset) set_enabled_ = enabled;
  if (c == Control::CMDapply) apply_enabled_ = enabled;
  if (c == Control::Slider1) slider_enabled_ = enabled;
  window_.set_enabled(c, enabled && !policy_.pins(c));
}

void MainForm::report(EventId id, std::vector<std::string> inserts) {
  events_.report({id, std::move(inserts)});
}

// ---- Group Policy ----

void MainForm::apply_policy() {
  Policy fresh = read_policy(policies_);
  for (const Policy::Ignored& i : fresh.ignored)
    report(EventId::kPolicyIgnored, {i.name, i.scope == PolicyScope::kMachine
                                                 ? "HKLM\\Software\\Policies\\Holdrim2"
                                                 : "HKCU\\Software\\Policies\\Holdrim2"});
  watchdog_.set_budget(fresh.restart_budget());
  if (fresh.same_values(policy_)) return;
  const Policy before = std::exchange(policy_, std::move(fresh));
  // What the policy writes into the controls is no change of the user's.
  applying_policy_ = true;
  if (policy_.wrong_password_message) {
    if (!before.wrong_password_message) own_message_text_ = window_.text(Control::TXTmessage);
    window_.set_text(Control::TXTmessage, *policy_.wrong_password_message);
  } else if (before.wrong_password_message) {
    window_.set_text(Control::TXTmessage, own_message_text_);
  }
  if (policy_.show_message) {
    if (!before.show_message) own_message_checked_ = window_.checked(Control::CHKmessage);
    window_.set_checked(Control::CHKmessage, *policy_.show_message);
  } else if (before.show_message) {
    window_.set_checked(Control::CHKmessage, own_message_checked_);
  }
  applying_policy_ = false;
  // An action no longer offered is no longer chosen: nothing is left armed
  // that the user cannot see or change.
  if ((window_.checked(Control::OPTlogoff) && !policy_.offers_timed_logoff()) ||
      (window_.checked(Control::OPTreboot) && !policy_.offers_timed_reboot())) {
    window_.set_checked(Control::OPTlogoff, false);
    window_.set_checked(Control::OPTreboot, false);
    window_.set_checked(Control::OPTnone, true);
    slider_enabled_ = false;
  }
  for (const Control c : {Control::CMDcolor, Control::PICcolor, Control::CMDbmp,
                          Control::TXTmessage, Control::CHKmessage, Control::OPTlogoff,
                          Control::OPTreboot, Control::CMDlogoff, Control::CMDreboot})
    window_.set_enabled(c, !policy_.pins(c));
  window_.set_enabled(Control::Slider1, slider_enabled_ && !policy_.pins(Control::Slider1));
  if (policy_.lock_color != before.lock_color)
    window_.set_swatch_color(policy_.lock_color.value_or(swatch_));
  // A lock screen that exists takes a newly pinned colour at once; a pinned
  // picture waits for the next Lock, Apply or Ok, as its load takes time.
  if (policy_.lock_color && policy_.lock_color != lock_color_ && lock_.exists()) {
    lock_color_ = policy_.lock_color;
    lock_.get().set_picture_background(*lock_color_);
    lock_.get().set_background(*lock_color_);
    hand_over();
  }
}

bool MainForm::message_checked() const {
  return policy_.show_message.value_or(window_.checked(Control::CHKmessage));
}

std::string_view MainForm::wrong_password_message() const {
  if (policy_.wrong_password_message) return *policy_.wrong_password_message;
  return state_.wrongPasswordMessage;
}

void MainForm::load_pinned_picture() {
  if (!policy_.lock_picture || *policy_.lock_picture == lock_picture_) return;
  watchdog_.busy();
  // A file that does not load leaves the cover without it: no message comes
  // up over the lock.
  const bool loaded = lock_.get().load_picture(*policy_.lock_picture);
  watchdog_.idle();
  if (!loaded) return;
  lock_picture_ = *policy_.lock_picture;
  hand_over();
}

// The enabled and visible states the handlers give the controls, read back
// from the logic's own record. While locked the window is folded and only
// the prompt's Unlock, About and password box act; while folded the options
// panel is out of reach.
bool MainForm::reachable(Control c) const {
  if (in_lower_band(c)) {
    if (locked() || folded() || policy_.pins(c)) return false;
    if (c == Control::CMDapply) return apply_enabled_;
    if (c == Control::Slider1) return slider_enabled_;
    return true;
  }
  switch (c) {
    case Control::CMDunlocksys:
      return locked();
    case Control::CMDabout:
    case Control::TXTpwd1:  // the prompt's password box, and the first box unlocked
      return true;
    case Control::CMDlock:
      return !locked() && !state_.password.empty();
    case Control::CMDset:
      return !locked() && set_enabled_;
    default:  // CMDtest, CMDoptions, CMDexit, TXTpwd2
      return !locked();
  }
}

void MainForm::end_program() {
  watchdog_.before_end();  // told first, so that it ends quietly
  guard_.release();
  // Ctrl+Alt+Del must work again once the program is gone. Closing the lock
  // screen switches the suppression off; without one, undo the last Disable.
  if (lock_.exists()) {
    lock_.close();
  } else if (suppression_.last_on()) {
    suppression_.off();
  }
  system_.end_now();
}

// ---- Start-up ----

void MainForm::place_window() {
  set_height(kCollapsedHeight);
  window_.set_width(kWindowWidth);
  // One and a half heights above the middle: the window sits high on purpose.
  const Size screen = system_.screen_size();
  window_.move(screen.width / 2 - window_.width() / 2, screen.height / 2 - 1.5 * window_.height());
  // On a small screen at a high DPI that would put the caption above the
  // screen's top, where the window could never be dragged from.
  keep_title_bar_inside(window_);
}

void MainForm::on_load() {
  place_window();
  apply_policy();
  if (ask(text::kNotice, style::kYesNoStopDefaultNo, text::kNoticeTitle) != kAnswerYes) {
    system_.end_now();  // nothing has been switched yet
    return;
  }

  const SecretText given = system_.take_command_line();
  if (given.empty()) return;
  // A password no one could type would make a lock no one can open.
  if (const auto why = untypeable(given.view())) {
    show_message(*why, style::kStop);
    return;
  }
  // The whole text, spaces and all. Should the system's cryptography fail,
  // nothing is kept and Lock stays disabled: a lock that no text opens
  // would be worse than none.
  if (!state_.password.set(crypto_, given.bytes())) return;
  window_.set_enabled(Control::CMDlock, true);
}

void MainForm::on_resume(const LockRecord& r) {
  place_window();
  apply_policy();
  // Where the user left it: a record in whole twips leaves a window that
  // was never moved where the start puts it, and a monitor may have gone
  // meanwhile.
  const Rect placed = window_.title_bar();
  if (std::lround(placed.left) != r.window_left || std::lround(placed.top) != r.window_top) {
    window_.move(r.window_left, r.window_top);
    keep_title_bar_inside(window_);
  }
  const std::uint64_t now = system_.milliseconds();
  if (r.password) state_.password.restore(*r.password);
  state_.wrongPasswordMessage = r.wrong_password_message;
  state_.failedAttempts = r.failed_attempts;
  // The countdown ran on while the program was away; an action that fell
  // due meanwhile comes at the next tick.
  state_.countdown = r.countdown;
  if (r.countdown > 0 && now > r.written_ms) {
    const std::uint64_t gone = (now - r.written_ms) / 1000;
    state_.countdown = static_cast<std::int16_t>(
        gone < static_cast<std::uint64_t>(r.countdown) ? r.countdown - static_cast<int>(gone) : 1);
  }
  throttle_.restore(r.wrong_in_a_row, r.wait_until_ms, r.wait_held, now);
  watchdog_.on_resume(r.losses);

  // The options panel as the user left it.
  // What the policy pins stays shown; the user's own choice is kept beside.
  own_message_text_ = r.message_text;
  own_message_checked_ = r.message_checked;
  if (!policy_.wrong_password_message) window_.set_text(Control::TXTmessage, r.message_text);
  if (!policy_.show_message) window_.set_checked(Control::CHKmessage, r.message_checked);
  TimedAction action = r.action;
  if ((action == TimedAction::kLogoff && !policy_.offers_timed_logoff()) ||
      (action == TimedAction::kReboot && !policy_.offers_timed_reboot()))
    action = TimedAction::kNone;
  window_.set_checked(Control::OPTlogoff, action == TimedAction::kLogoff);
  window_.set_checked(Control::OPTreboot, action == TimedAction::kReboot);
  window_.set_checked(Control::OPTnone, action == TimedAction::kNone);
  window_.set_slider_value(r.minutes);
  if (r.minutes_shown) show_minutes();
  set_enabled(Control::Slider1, action != TimedAction::kNone);
  set_enabled(Control::CMDapply, r.apply_enabled);
  set_enabled(Control::CMDset, r.set_enabled);  // Lock takes it away until the unlock
  chooser_.remember(r.chosen_color, r.chosen_file);
  set_swatch(r.swatch);

  // The lock screen as applied, and the lock at once. The picture comes
  // last: loading it may take a while, and the cover is up meanwhile.
  if (r.lock_color) {
    lock_color_ = r.lock_color;
    lock_.get().set_picture_background(*r.lock_color);
    lock_.get().set_background(*r.lock_color);
  }
  if (state_.password.empty()) return;  // never a lock that no text opens
  // A pinned picture is loaded below, once, in place of the one applied.
  lock_picture_ = policy_.lock_picture.value_or(r.lock_picture);
  window_.set_enabled(Control::CMDlock, true);
  on_lock_click();
  show_wait();  // the wait still to run
  if (lock_picture_.empty()) return;
  watchdog_.busy();
  // A file that no longer loads leaves the cover without it: no message
  // comes up over the lock.
  const bool loaded = lock_.get().load_picture(lock_picture_);
  watchdog_.idle();
  if (loaded) return;
  lock_picture_.clear();
  hand_over();
}

LockRecord MainForm::record() const {
  LockRecord r;
  r.password = state_.password.kept();
  r.wrong_password_message = state_.wrongPasswordMessage;
  r.failed_attempts = state_.failedAttempts;
  r.countdown = state_.countdown;
  r.wrong_in_a_row = throttle_.in_a_row();
  r.wait_until_ms = throttle_.until();
  r.wait_held = throttle_.held();
  r.written_ms = system_.milliseconds();
  r.lock_color = lock_color_;
  r.lock_picture = lock_picture_;
  const Rect window = window_.title_bar();
  r.window_left = static_cast<std::int32_t>(
      std::clamp(std::lround(window.left), -long{kMaxRecordTwips}, long{kMaxRecordTwips}));
  r.window_top = static_cast<std::int32_t>(
      std::clamp(std::lround(window.top), -long{kMaxRecordTwips}, long{kMaxRecordTwips}));
  r.message_text =
      policy_.wrong_password_message ? own_message_text_ : window_.text(Control::TXTmessage);
  r.message_checked =
      policy_.show_message ? own_message_checked_ : window_.checked(Control::CHKmessage);
  r.action = window_.checked(Control::OPTlogoff)   ? TimedAction::kLogoff
             : window_.checked(Control::OPTreboot) ? TimedAction::kReboot
                                                   : TimedAction::kNone;
  r.minutes = std::clamp(window_.slider_value(), 1, 59);
  r.minutes_shown = minutes_shown_;
  r.apply_enabled = apply_enabled_;
  r.set_enabled = locked() ? set_enabled_before_lock_ : set_enabled_;
  r.swatch = swatch_;
  r.chosen_color = chooser_.color();
  r.chosen_file = chooser_.file_name();
  r.losses = watchdog_.losses();
  return r;
}

void MainForm::hand_over() { watchdog_.on_record(encode(record())); }

// ---- Dispatch ----

void MainForm::on_click(Control c) {
  if (!reachable(c)) return;
  switch (c) {
    case Control::CMDtest:
      return on_test_click();
    case Control::CMDset:
      return on_set_password_click();
    case Control::CMDlock:
      return on_lock_click();
    case Control::CMDunlocksys:
      return on_unlock_click();
    case Control::CMDoptions:
      return on_options_click();
    case Control::CMDok:
      return on_ok_click();
    case Control::CMDcancel:
      return on_cancel_click();
    case Control::CMDapply:
      return on_apply_click();
    case Control::CMDcolor:
      return on_color_click();
    case Control::PICcolor:
      return on_swatch_click();
    case Control::CMDbmp:
      return on_bitmap_click();
    case Control::CHKmessage:
      return on_message_check_click();
    case Control::OPTlogoff:
      return on_logoff_option_click();
    case Control::OPTreboot:
      return on_reboot_option_click();
    case Control::OPTnone:
      return on_no_action_option_click();
    case Control::CMDlogoff:
      return on_logoff_click();
    case Control::CMDreboot:
      return on_reboot_click();
    case Control::CMDd:
      return on_disable_click();
    case Control::CMDe:
      return on_enable_click();
    case Control::CMDexit:
      return on_exit_click();
    case Control::CMDabout:
      return on_about_click();
    default:
      return;
  }
}

void MainForm::on_key_down(Control c) {
  if (c == Control::CHKmessage && reachable(c)) on_message_check_key_down();
}

void MainForm::on_mouse_down(Control c) {
  if (c == Control::CHKmessage && reachable(c)) on_message_check_mouse_down();
}

// Enter in the prompt's password box presses Unlock, so that a keyboard
// user needs no Tab or access key. Unlocked, Enter in a box does nothing.
void MainForm::on_enter(Control c) {
  if (c == Control::TXTpwd1 && locked()) on_unlock_click();
}

void MainForm::on_change(Control c) {
  if (applying_policy_ || !reachable(c)) return;
  if (c == Control::TXTmessage) on_message_change();
  if (c == Control::Slider1) on_minutes_slider_moved();
}

// Keys and mouse moves in the prompt keep it up while locked.
void MainForm::on_user_input(std::optional<Point> cursor) { lock_.on_prompt_input(cursor); }

void MainForm::on_tick() {
  on_countdown_tick();
  check_holding();
}

void MainForm::on_quit() {
  // The program posts no WM_QUIT: another program did. While locked it is
  // ignored, so the lock holds; otherwise the program ends as by Exit.
  if (lock_.shown()) return;
  end_program();
}

// ---- The session ----

// The end of the session itself, not the request: a log-off that another
// program refused leaves everything as it was, locked or not. While locked
// the system must confirm the end, or a message sent by any program would
// open the lock; if the session really ends unconfirmed, the system ends the
// program with it anyway.
void MainForm::on_end_session(bool ending) {
  if (!ending) return;
  if (guard_.lock_shown() && !system_.session_ending()) return;
  end_program();
}

void MainForm::on_desktop_switch() { guard_.check_desktop(); }

// Nothing of the lock changes across a sleep: the cover stays up, and only
// the prompt goes back beneath it.
void MainForm::on_suspend() {
  watchdog_.on_sleep(true);
  lock_.on_power_change();
}

void MainForm::on_wake() {
  watchdog_.on_sleep(false);
  lock_.on_power_change();
  check_holding();
}

void MainForm::on_watchdog_ended() { watchdog_.on_ended(); }

// ---- Password setting ----

bool MainForm::passwords_match() {
  const SecretText first = window_.secret_text(Control::TXTpwd1);
  const SecretText second = window_.secret_text(Control::TXTpwd2);
  if (first.empty()) {
    show_message(text::kNewPasswordEmpty, style::kQuestion);
    return false;
  }
  if (second.empty()) {
    show_message(text::kConfirmPasswordEmpty, style::kQuestion);
    return false;
  }
  if (second != first) {
    show_message(text::kPasswordsDiffer, style::kInformation);
    return false;
  }
  return true;
}

void MainForm::on_test_click() {
  if (!passwords_match()) return;
  set_enabled(Control::CMDset, true);
  show_message(text::kPasswordConfirmed, style::kInformation);
}

void MainForm::on_set_password_click() {
  if (!passwords_match()) return;
  if (!state_.password.set(crypto_, window_.secret_text(Control::TXTpwd1).bytes())) return;
  window_.wipe_text(Control::TXTpwd1);
  window_.wipe_text(Control::TXTpwd2);
  set_enabled(Control::CMDset, false);
  window_.set_enabled(Control::CMDlock, true);
  show_message(text::kPasswordSet, style::kInformation);
  // Lock is the next step; the focus would otherwise have moved on from the
  // disabled Set Password to Exit, and the next Enter would end the program.
  window_.focus(Control::CMDlock);
}

// ---- Locking and unlocking ----

void MainForm::on_lock_click() {
  // The cover first, so that the desktop is hidden at once; FRMmain then goes
  // and becomes the password prompt beneath it, where no one sees it change.
  holding_failed_ = false;
  // A pinned colour is the cover's from its first paint.
  if (policy_.lock_color && policy_.lock_color != lock_color_) {
    lock_color_ = policy_.lock_color;
    lock_.get().set_picture_background(*lock_color_);
    lock_.get().set_background(*lock_color_);
  }
  lock_.show();
  guard_.on_lock_shown();
  window_.hide();
  timer_.start(kTickMs);
  window_.set_visible(Control::CMDunlocksys, true);
  window_.set_visible(Control::CMDlock, false);
  set_height(kCollapsedHeight);
  window_.set_enabled(Control::CMDexit, false);
  window_.set_enabled(Control::CMDtest, false);
  // Set Password in the prompt would replace the password without knowing it.
  set_enabled_before_lock_ = set_enabled_;
  set_enabled(Control::CMDset, false);
  window_.set_visible(Control::TXTpwd2, false);
  window_.set_visible(Control::LBLpwd2, false);
  // A password typed into TXTpwd1 before Lock would otherwise open the lock
  // at the next Unlock, and the boxes would keep it in the clear.
  window_.wipe_text(Control::TXTpwd1);
  window_.wipe_text(Control::TXTpwd2);
  window_.set_text(Control::LBLpwd1, text::kEnterPasswordLabel);
  window_.set_enabled(Control::CMDoptions, false);
  // The prompt has to come up above the full-screen cover (and above other
  // programs' windows) whenever the mouse calls it, so it stays topmost
  // while locked. Only now that it is hidden: made topmost while shown, the
  // whole window would come up above the cover.
  window_.set_always_on_top(true);
  watchdog_.on_lock_shown(encode(record()));
  check_holding();
  report(EventId::kLocked);
  load_pinned_picture();
}

void MainForm::on_unlock_click() {
  // During a wrong guess's wait nothing is checked or counted, whoever
  // presses Unlock: the button is disabled, but Enter in the box or a click
  // posted by another program still arrives here.
  if (throttle_.waiting(system_.milliseconds())) return;
  show_wait();  // a wait that ended since the last tick
  // The slow hash holds the thread up longer than a tick, and on a loaded
  // machine longer than the watchdog waits for a beat: beats go on without
  // the thread meanwhile.
  watchdog_.busy();
  const bool right =
      state_.password.matches(crypto_, window_.secret_text(Control::TXTpwd1).bytes());
  watchdog_.idle();
  if (!right) {
    // Saturates rather than wrapping to a negative count.
    if (state_.failedAttempts < std::numeric_limits<std::int16_t>::max()) ++state_.failedAttempts;
    // The wait shows before the message and runs from its OK: run out
    // behind the box, it would never be seen counting. Until then nothing is
    // checked, whatever posts an Unlock meanwhile.
    throttle_.on_wrong(system_.milliseconds());
    hand_over();  // before the message, which waits for its OK
    report(EventId::kWrongPassword,
           {std::to_string(state_.failedAttempts), std::to_string(throttle_.in_a_row())});
    show_wait();
    show_message(message_checked() ? wrong_password_message() : text::kBuiltInWrongPasswordMessage,
                 style::kOk);
    throttle_.start_wait(system_.milliseconds());
    if (throttle_.waiting(system_.milliseconds())) {
      hand_over();  // the wait runs now
      report(EventId::kGuessingWait,
             {std::to_string(throttle_.seconds_left(system_.milliseconds()))});
    }
    // Back in the box with the text kept and selected: typing replaces it.
    window_.focus(Control::TXTpwd1);
    window_.select_all(Control::TXTpwd1);
    return;
  }

  // The lock is over: the watchdog is told first, and asks before it goes,
  // while the report is up. Taking the lock down can hold the thread up
  // longer than a beat may be missed (Wine without a window manager waits
  // about 2 s at each window it hides); a program ended or frozen meanwhile
  // is still lost to the watchdog, which waits on it a moment before it
  // asks.
  watchdog_.on_unlock();
  report(EventId::kUnlocked, {std::to_string(state_.failedAttempts)});
  if (state_.failedAttempts >= 1) {
    show_message(std::string(text::kAttemptsBefore) + std::to_string(state_.failedAttempts) +
                     std::string(text::kAttemptsAfter),
                 style::kInformation);
  } else {
    show_message(text::kNoAttempts, style::kStop);
  }
  throttle_.on_right();
  guard_.release();
  suppression_.off();
  lock_.close();        // switches the suppression off once more
  lock_color_.reset();  // the next lock screen starts black, without a picture
  lock_picture_.clear();
  window_.set_always_on_top(false);  // an ordinary window again
  window_.set_visible(Control::CMDlock, true);
  window_.set_visible(Control::CMDunlocksys, false);
  window_.set_enabled(Control::CMDexit, true);
  window_.set_visible(Control::TXTpwd2, true);
  window_.set_visible(Control::LBLpwd2, true);
  timer_.stop();
  window_.wipe_text(Control::TXTpwd1);
  window_.set_text(Control::LBLpwd1, text::kNewPasswordLabel);
  window_.set_enabled(Control::CMDtest, true);
  window_.set_enabled(Control::CMDoptions, true);
  set_enabled(Control::CMDset, set_enabled_before_lock_);
}

void MainForm::check_holding() {
  if (!locked() || holding_failed_) return;
  std::string_view failed;
  switch (lock_.fault()) {
    case LockScreenHost::Fault::kNotShown:
      failed = text::kCoverNotShown;
      break;
    case LockScreenHost::Fault::kNotPainted:
      failed = text::kCoverNotPainted;
      break;
    case LockScreenHost::Fault::kNone:
      if (guard_.keys_failed()) {
        failed = text::kTaskKeysNotHeld;
      } else if (guard_.rules_failed()) {
        failed = text::kAccessRulesNotSet;
      }
      break;
  }
  if (failed.empty()) return;
  holding_failed_ = true;
  // The system's lock first: the message waits for its OK.
  system_.lock_workstation();
  report(EventId::kHandedToSystemLock, {std::string(failed)});
  show_message(failed, style::kStop);
}

void MainForm::show_wait() {
  const int left = throttle_.seconds_left(system_.milliseconds());
  if (left == wait_shown_) return;
  if (left > 0) {
    window_.set_text(Control::LBLpwd1, std::string(text::kWaitBefore) + std::to_string(left) +
                                           std::string(text::kWaitAfter));
  } else {
    window_.set_text(Control::LBLpwd1, text::kEnterPasswordLabel);
  }
  // Unlock is disabled for as long as a wait is shown.
  if ((left > 0) != (wait_shown_ > 0)) window_.set_enabled(Control::CMDunlocksys, left == 0);
  wait_shown_ = left;
}

// ---- Options panel ----

void MainForm::on_options_click() {
  set_height(window_.height() <= kCollapsedAtMost ? kExpandedHeight : kCollapsedHeight);
}

void MainForm::store_checked_message() {
  // A pinned message is the policy's, not the user's to store.
  if (policy_.wrong_password_message || !message_checked()) return;
  std::string message = window_.text(Control::TXTmessage);
  if (message.empty()) {
    show_message(text::kMessageTextEmpty, style::kStop);
    return;
  }
  state_.wrongPasswordMessage = std::move(message);
}

void MainForm::apply_picture() {
  const std::string file = policy_.lock_picture.value_or(chooser_.file_name());
  if (file.empty()) return;
  // A file that is no picture leaves PIClock as it was; the rest of Apply or
  // Ok still runs.
  if (lock_.get().load_picture(file)) {
    lock_picture_ = file;
  } else {
    show_message(text::kPictureLoadFailed, style::kStop);
  }
}

void MainForm::apply_color() {
  set_swatch(chooser_.color());
  const Color color = policy_.lock_color.value_or(chooser_.color());
  lock_color_ = color;
  lock_.get().set_picture_background(color);
  lock_.get().set_background(color);
}

void MainForm::on_apply_click() {
  store_checked_message();
  apply_picture();
  apply_color();
  if (window_.checked(Control::OPTnone)) {
    timer_.stop();
  } else {
    // Armed only: Lock starts the timer.
    state_.countdown = static_cast<std::int16_t>(window_.slider_value() * 60);
    report_armed();
  }
  set_enabled(Control::CMDapply, false);
  hand_over();
}

void MainForm::on_ok_click() {
  store_checked_message();
  apply_picture();
  apply_color();
  // Unlike Apply, Ok takes the text whatever the check box says, even empty.
  if (!policy_.wrong_password_message)
    state_.wrongPasswordMessage = window_.text(Control::TXTmessage);
  if (window_.checked(Control::OPTnone)) {
    timer_.stop();
  } else {
    // The countdown runs from now, locked or not.
    state_.countdown = static_cast<std::int16_t>(window_.slider_value() * 60);
    timer_.start(kTickMs);
    report_armed();
  }
  set_enabled(Control::CMDapply, false);
  set_height(kCollapsedHeight);
  hand_over();
}

void MainForm::on_cancel_click() {
  set_swatch(kBlack);
  set_enabled(Control::CMDapply, false);
  set_height(kCollapsedHeight);
}

void MainForm::on_color_click() {
  set_enabled(Control::CMDapply, true);
  chooser_.show_color();
  set_swatch(chooser_.color());
}

void MainForm::on_swatch_click() { on_color_click(); }

void MainForm::on_bitmap_click() {
  set_enabled(Control::CMDapply, true);
  chooser_.show_open();  // the file is read at Apply or Ok
}

void MainForm::on_message_check_click() { set_enabled(Control::CMDapply, true); }
void MainForm::on_message_check_key_down() { set_enabled(Control::CMDapply, true); }
void MainForm::on_message_check_mouse_down() { set_enabled(Control::CMDapply, true); }
void MainForm::on_message_change() { set_enabled(Control::CMDapply, true); }

// ---- Timed log-off and reboot ----

void MainForm::on_logoff_option_click() { set_enabled(Control::Slider1, true); }
void MainForm::on_reboot_option_click() { set_enabled(Control::Slider1, true); }
void MainForm::on_no_action_option_click() { set_enabled(Control::Slider1, false); }

void MainForm::show_minutes() {
  minutes_shown_ = true;
  const std::string minutes = std::to_string(window_.slider_value());
  window_.set_text(Control::OPTlogoff, std::string(text::kLogoffAfterBefore) + minutes +
                                           std::string(text::kMinutesAfter));
  window_.set_text(Control::OPTreboot, std::string(text::kRebootAfterBefore) + minutes +
                                           std::string(text::kMinutesAfter));
}

void MainForm::report_armed() {
  const std::string minutes = std::to_string(window_.slider_value());
  if (window_.checked(Control::OPTlogoff)) report(EventId::kTimedLogoffArmed, {minutes});
  if (window_.checked(Control::OPTreboot)) report(EventId::kTimedRebootArmed, {minutes});
}

void MainForm::on_minutes_slider_moved() {
  show_minutes();
  set_enabled(Control::CMDapply, true);
}

void MainForm::on_countdown_tick() {
  if (wait_shown_ > 0) show_wait();  // the time left of a wrong guess's wait
  lock_.on_tick();                   // while locked: other programs' windows back beneath the cover
  // TMRend runs all the time the lock screen is shown: the once-a-second look
  // at the input desktop rides on it where no event tells of a switch.
  if (!system_.reports_desktop_switches()) guard_.check_desktop();
  guard_.on_tick();  // a stall may have cost the keyboard hook
  watchdog_.on_tick();
  if (state_.countdown == 0) return;
  if (state_.countdown == 1) {
    // The action is read now, not when the countdown was armed. With neither
    // selected the countdown waits at 1 and asks again on the next tick.
    // A request disarms the countdown, so that a refused one is not asked
    // again every second.
    // An action the policy no longer offers is none.
    if (window_.checked(Control::OPTlogoff) && policy_.offers_timed_logoff()) {
      state_.countdown = 0;
      watchdog_.on_end_asked();
      report(EventId::kTimedLogoffAsked);
      system_.log_off();
      return;
    }
    if (window_.checked(Control::OPTreboot) && policy_.offers_timed_reboot()) {
      state_.countdown = 0;
      watchdog_.on_end_asked();
      report(EventId::kTimedRebootAsked);
      system_.reboot();
      return;
    }
    return;
  }
  --state_.countdown;
}

// ---- Immediate actions ----

void MainForm::on_logoff_click() {
  if (ask(text::kConfirmLogoff, style::kYesNoStopDefaultNo, text::kConfirmLogoffTitle) !=
      kAnswerYes)
    return;
  watchdog_.on_end_asked();
  report(EventId::kLogoffAsked);
  system_.log_off();
}

void MainForm::on_reboot_click() {
  if (ask(text::kConfirmReboot, style::kYesNoStopDefaultNo, text::kConfirmRebootTitle) !=
      kAnswerYes)
    return;
  watchdog_.on_end_asked();
  report(EventId::kRebootAsked);
  system_.reboot();
}

void MainForm::on_disable_click() {
  suppression_.on();
  guard_.on_disable();
}

void MainForm::on_enable_click() {
  suppression_.off();
  guard_.on_enable();
}
void MainForm::on_exit_click() { end_program(); }
void MainForm::on_about_click() { show_message(text::kAbout, style::kOk); }

}  // namespace holdrim
