#include "logic/lock_guard.h"

namespace holdrim {

namespace {
// A fifth of TMRend's interval (1 s) late. Windows gives a low-level hook at
// most a second to answer (LowLevelHooksTimeout); a hook made again for
// nothing costs next to nothing. The watchdog counts a program silent for
// 2 s as frozen: a stall between the two is the one this catches.
constexpr std::uint64_t kStalledAfterMs = 1200;
}  // namespace

void LockGuard::update() {
  // The accessibility hotkeys while locked only: Disable and Enable are for
  // trying the keys out.
  if (hotkeys_off_ != lock_shown_) {
    hotkeys_off_ = lock_shown_;
    system_.set_accessibility_hotkeys_off(lock_shown_);
  }
  const bool wanted = lock_shown_ || disabled_;
  if (wanted == keys_held_) return;
  keys_held_ = wanted;
  system_.set_task_keys_held(wanted);
  if (wanted) last_tick_ms_ = system_.milliseconds();
}

void LockGuard::on_tick() {
  if (!keys_held_) return;
  const std::uint64_t now = system_.milliseconds();
  if (now - last_tick_ms_ > kStalledAfterMs) system_.remake_task_keys_hook();
  last_tick_ms_ = now;
}

void LockGuard::on_lock_shown() {
  lock_shown_ = true;
  away_ = false;
  retry_when_back_ = false;
  system_.set_lock_shown(true);
  update();
}

void LockGuard::on_disable() {
  disabled_ = true;
  update();
}

void LockGuard::on_enable() {
  disabled_ = false;
  update();
}

void LockGuard::release() {
  lock_shown_ = false;
  disabled_ = false;
  system_.set_lock_shown(false);
  update();
}

void LockGuard::check_desktop() {
  if (!lock_shown_) return;
  const bool away = !system_.default_desktop_has_input();
  if (away && !away_) {
    retry_when_back_ = !system_.lock_workstation();
    events_.report({EventId::kHandedToSystemLock, {std::string(event_text::kOtherDesktop)}});
  } else if (!away && retry_when_back_) {
    retry_when_back_ = false;
    system_.lock_workstation();  // failing again: the program stays locked
  }
  away_ = away;
}

}  // namespace holdrim
