#include "logic/watchdog_keeper.h"

#include <string>
#include <utility>

namespace holdrim {

// A new lock keeps nothing of the last one's losses: a restart left over from
// it must not make this lock's first report wait for a tick.
void WatchdogKeeper::on_lock_shown(std::vector<std::uint8_t> record) {
  locked_ = true;
  lost_ = false;
  restarted_since_tick_ = false;
  record_ = std::move(record);
  watchdog_.start(record_);
  started();
}

void WatchdogKeeper::on_record(std::vector<std::uint8_t> record) {
  if (!locked_) return;
  record_ = std::move(record);
  watchdog_.update(record_);
}

void WatchdogKeeper::busy() {
  if (!locked_) return;
  watchdog_.beat();
  watchdog_.keep_beating(true);
  busy_ = true;
}

void WatchdogKeeper::idle() {
  if (!busy_) return;
  busy_ = false;
  watchdog_.keep_beating(false);
  if (locked_) watchdog_.beat();
}

void WatchdogKeeper::on_unlock() {
  locked_ = false;
  watchdog_.dismiss();
}

void WatchdogKeeper::before_end() {
  if (!locked_ || !end_asked_ || !system_.session_ending()) return;
  locked_ = false;
  watchdog_.dismiss();
}

void WatchdogKeeper::on_tick() {
  restarted_since_tick_ = false;
  if (!locked_) return;
  const std::uint64_t now = system_.milliseconds();
  if (watchdog_.answered()) {
    answered_ = true;
    heard_at_ = now;
  } else if (now - heard_at_ >= (answered_ ? kSilenceMs : kStartUpMs)) {
    // Frozen: ended here, and replaced below like one that ended.
    watchdog_.end();
    silent_ = true;
  }
  check();
  watchdog_.beat();
}

void WatchdogKeeper::on_ended() {
  if (restarted_since_tick_) return;  // the next tick starts it again
  check();
}

// Whoever ended the watchdog while locked (or froze it, or kept it from
// starting) may end the program next, and then the desktop would be open:
// the system's lock is asked for at once, Holdrim2 stays locked behind it,
// and a new watchdog takes the old one's place with the same record.
void WatchdogKeeper::check() {
  if (!locked_) return;
  if (watchdog_.running()) {
    lost_ = false;
    return;
  }
  const bool first = !lost_;
  if (first) {
    lost_ = true;
    system_.lock_workstation();
    events_.report({EventId::kWatchdogLost, {std::string(silent_ ? event_text::kWatchdogSilent
                                                                  : event_text::kWatchdogEnded)}});
  }
  silent_ = false;
  restarted_since_tick_ = true;
  watchdog_.start(record_);
  started();
  if (first) events_.report({EventId::kWatchdogRestarted, {}});
}

void WatchdogKeeper::started() {
  answered_ = false;
  heard_at_ = system_.milliseconds();
}

}  // namespace holdrim
