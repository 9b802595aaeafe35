#include "logic/watchdog_keeper.h"

#include <string>
#include <utility>

#include "logic/lock_record.h"

namespace holdrim {

void WatchdogKeeper::on_resume(const Losses& losses) {
  resumed_ = true;
  losses_ = losses;
  spent_ = holdrim::budget_spent(losses_, budget_);
}

// A new lock keeps nothing of the last one's losses: a restart left over from
// it must not make this lock's first report wait for a tick. One taken up
// again after a loss keeps its budget as it was.
void WatchdogKeeper::on_lock_shown(std::vector<std::uint8_t> record) {
  locked_ = true;
  lost_ = false;
  restarted_since_tick_ = false;
  if (!std::exchange(resumed_, false)) {
    losses_ = {};
    spent_ = false;
  }
  record_ = std::move(record);
  if (spent_) {
    system_.lock_workstation();
    report_spent();
    return;
  }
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
  if (!locked_ || spent_) return;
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

void WatchdogKeeper::on_sleep(bool asleep) {
  if (!locked_) return;  // no watchdog runs
  watchdog_.asleep(asleep);
  // No answers come while the system sleeps: the silence counts from the
  // wake.
  heard_at_ = system_.milliseconds();
}

void WatchdogKeeper::on_ended() {
  if (restarted_since_tick_) return;  // the next tick starts it again
  check();
}

// Whoever ended the watchdog while locked (or froze it, or kept it from
// starting) may end the program next, and then the desktop would be open:
// the system's lock is asked for at once, Holdrim2 stays locked behind it,
// and a new watchdog takes the old one's place with the same record, unless
// the restart budget is spent.
void WatchdogKeeper::check() {
  if (!locked_ || spent_) return;
  if (watchdog_.running()) {
    lost_ = false;
    return;
  }
  const bool first = !lost_;
  lost();
  if (spent_) return;
  restarted_since_tick_ = true;
  watchdog_.start(record_);
  started();
  if (first) events_.report({EventId::kWatchdogRestarted, {}});
}

// Every loss of a watchdog, or a start of one that failed, passes here, and
// the program's own loss in the watchdog's process (take_handover): the
// places a record of the event belongs. Spending the budget asks for the
// system's lock once more: the lock is this process's alone from here on.
void WatchdogKeeper::lost() {
  const bool first = !lost_;
  lost_ = true;
  spent_ = !note_loss(losses_, system_.milliseconds(), budget_);
  note_in_record();
  if (first)
    events_.report(
        {EventId::kWatchdogLost,
         {std::string(silent_ ? event_text::kWatchdogSilent : event_text::kWatchdogEnded)}});
  silent_ = false;
  if (first || spent_) system_.lock_workstation();
  if (spent_) report_spent();
}

void WatchdogKeeper::report_spent() {
  events_.report({EventId::kRestartBudgetSpent,
                  {std::to_string(budget_.losses), std::to_string(budget_.window_ms / 1000)}});
}

// The record a new watchdog is handed carries the losses so far.
void WatchdogKeeper::note_in_record() {
  auto record = decode(record_);
  if (!record) return;
  record->losses = losses_;
  record_ = encode(*record);
}

void WatchdogKeeper::started() {
  answered_ = false;
  heard_at_ = system_.milliseconds();
}

}  // namespace holdrim
