// The watchdog runs exactly while locked, is started again (with the system's
// lock asked for) when it ends while locked, and is dismissed only by an end
// that leaves nothing to guard.
#include "logic/watchdog.h"

#include <limits>
#include <string>
#include <vector>

#include "logic/beat_watch.h"
#include "logic/lock_record.h"
#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "pw";

class Watching : public Rig {
 protected:
  void SetUp() override { start(kPassword); }
  void lock() { click(Control::CMDlock); }
  void unlock() {
    w.lock_events->on_background_click();
    attempt(kPassword);
  }
  void expect_still_locked() {
    EXPECT_FALSE(w.ended);
    ASSERT_NE(w.lock(), nullptr);
    EXPECT_TRUE(w.lock()->shown);
    EXPECT_TRUE(w.keys_suppressed);
    EXPECT_TRUE(w.task_keys_held);
  }
};

TEST_F(Watching, RunsFromLockToTheRightPasswordAndNeverUnlocked) {
  // Nothing unlocked starts one: not the start, Apply's hidden lock screen,
  // Disable, nor the timer that Ok starts.
  click(Control::CMDapply);
  click(Control::CMDd);
  click(Control::CMDe);
  click(Control::CMDok);
  ticks(3);
  EXPECT_EQ(w.watchdogs_started, 0);

  w.take();
  lock();
  EXPECT_TRUE(w.watchdog);
  // Asked for once the cover is up, never ahead of it.
  EXPECT_TRUE(before("lock.show", "watchdog.start"));
  w.lock_events->on_background_click();
  attempt("wrong");
  ticks(5);
  EXPECT_TRUE(w.watchdog);
  EXPECT_EQ(w.watchdogs_started, 1);
  EXPECT_EQ(w.system_locks, 0);

  w.take();
  unlock();
  EXPECT_FALSE(w.watchdog);
  // Dismissed once the right password is known, before its report and
  // before the lock screen goes (the watchdog asks, and finds the lock over,
  // while the report is up).
  EXPECT_TRUE(before("watchdog.dismiss",
                     msgbox(style::kInformation, std::string(text::kAttemptsBefore) + "1" +
                                                     std::string(text::kAttemptsAfter))));
  EXPECT_TRUE(before("watchdog.dismiss", "lock.destroy"));

  lock();
  EXPECT_TRUE(w.watchdog);
  EXPECT_EQ(w.watchdogs_started, 2);
}

// Killed from outside while locked, seen by the message loop or, where the
// loop is a message box's, by the tick: the system's lock at once, a new
// watchdog, and the program locked as before, still opened by the password.
TEST_F(Watching, EndedWhileLockedAsksForTheSystemLockAndStartsANewOne) {
  for (bool seen_by_loop : {true, false}) {
    SCOPED_TRACE(seen_by_loop ? "message loop" : "tick");
    lock();
    const int started = w.watchdogs_started;
    const int locks = w.system_locks;
    w.kill_watchdog();
    if (seen_by_loop)
      form.on_watchdog_ended();
    else
      ticks(1);
    EXPECT_EQ(w.system_locks, locks + 1);
    EXPECT_TRUE(w.watchdog);
    EXPECT_EQ(w.watchdogs_started, started + 1);
    expect_still_locked();
    ticks(3);
    EXPECT_EQ(w.system_locks, locks + 1);
    unlock();
    EXPECT_FALSE(w.watchdog);
    EXPECT_FALSE(form.lock_screen().exists());
  }
}

// A watchdog that cannot start, or ends as soon as it starts, is tried again
// once a tick, not in a loop; the system's lock is asked for once for the
// loss, and again for a later one.
// Each loss (an end, or a start that failed) is restarted once a tick at most
// and asks for the system's lock once a streak; the third within a minute
// spends the budget: nothing more is started in this lock, the system's lock
// is asked for once more, and the lock stays up until the password opens it.
// The next lock's budget is whole.
TEST_F(Watching, OneThatKeepsEndingSpendsTheBudgetAndTheLockHolds) {
  lock();
  w.watchdog_starts = false;
  w.kill_watchdog();
  for (int i = 0; i < 5; ++i) form.on_watchdog_ended();
  EXPECT_EQ(w.system_locks, 1);
  EXPECT_EQ(count("watchdog.start"), 2);  // Lock's, and the one restart
  ticks(1);
  EXPECT_EQ(count("watchdog.start"), 3);
  EXPECT_EQ(w.system_locks, 1);
  ticks(1);  // the third loss
  EXPECT_EQ(count("watchdog.start"), 3);
  EXPECT_EQ(w.system_locks, 2);
  w.watchdog_starts = true;
  ticks(5);
  form.on_watchdog_ended();
  EXPECT_EQ(count("watchdog.start"), 3);
  EXPECT_FALSE(w.watchdog);
  expect_still_locked();
  EXPECT_TRUE(form.record().password.has_value());

  unlock();
  EXPECT_EQ(w.lock(), nullptr);
  lock();
  EXPECT_TRUE(w.watchdog);
  w.kill_watchdog();
  form.on_watchdog_ended();
  EXPECT_TRUE(w.watchdog) << "a fresh lock's budget is not whole";
}

struct BudgetCase {
  const char* name;
  std::vector<std::uint64_t> after_ms;  // each loss, from the first
  bool spent;
};

class Budget : public testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, TheThirdLossWithinAMinuteSpendsIt) {
  constexpr std::uint64_t kStart = 5'000'000;
  Losses losses{};
  bool allowed = true;
  for (std::uint64_t at : GetParam().after_ms) allowed = note_loss(losses, kStart + at);
  EXPECT_EQ(!allowed, GetParam().spent);
  EXPECT_EQ(budget_spent(losses), GetParam().spent);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, Budget,
    testing::Values(
        BudgetCase{"one", {0}, false}, BudgetCase{"two_at_once", {0, 0}, false},
        BudgetCase{"three_at_once", {0, 0, 0}, true},
        BudgetCase{"three_within_the_minute", {0, 30000, 59999}, true},
        BudgetCase{"the_third_a_minute_after_the_first", {0, 30000, 60000}, false},
        BudgetCase{"the_fourth_within_a_minute_of_the_second", {0, 50000, 70000, 100000}, true},
        BudgetCase{"at_the_clock_s_start", {0, 1, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A lock taken up again after the program was lost carries its losses: the
// one that spends the budget starts no watchdog there, and asks for the
// system's lock; the password opens it.
TEST_F(Watching, AProgramTakenUpWithTheBudgetSpentStartsNoWatchdog) {
  lock();
  w.kill_watchdog();
  form.on_watchdog_ended();  // one loss
  auto record = decode(w.watchdog_record);
  ASSERT_TRUE(record.has_value());
  EXPECT_NE(record->losses[0], 0u) << "the loss is not in the record the watchdog holds";
  for (bool spent : {false, true}) {
    SCOPED_TRACE(spent ? "the budget spent" : "budget left");
    LockRecord taken = *record;
    if (spent) note_loss(taken.losses, w.now_ms);  // a second loss
    note_loss(taken.losses, w.now_ms);             // the program's, in the watchdog
    FakeWorld v;
    v.now_ms = w.now_ms;
    MainForm again{v, v, v, v, v, v, v, v, v};
    again.on_resume(taken);
    ASSERT_NE(v.lock(), nullptr);
    EXPECT_TRUE(v.lock()->shown);
    EXPECT_EQ(v.watchdogs_started, spent ? 0 : 1);
    EXPECT_EQ(v.system_locks, spent ? 1 : 0);
    v.lock_events->on_background_click();
    v.texts[Control::TXTpwd1] = kPassword;
    again.on_click(Control::CMDunlocksys);
    EXPECT_EQ(v.lock(), nullptr) << "the password does not open it";
  }
}

// A loss reported in one lock is forgotten at the next Lock: killed, then
// unlocked before any tick has seen the new watchdog run, the next lock's
// loss still asks for the system's lock.
TEST_F(Watching, ALossOfOneLockIsForgottenAtTheNext) {
  for (bool restart_runs : {true, false}) {
    SCOPED_TRACE(restart_runs ? "the new watchdog runs" : "none starts again");
    const int locks = w.system_locks;
    lock();
    w.watchdog_starts = restart_runs;
    w.kill_watchdog();
    form.on_watchdog_ended();
    EXPECT_EQ(w.system_locks, locks + 1);
    unlock();

    w.watchdog_starts = true;
    lock();
    ASSERT_TRUE(w.watchdog);
    w.kill_watchdog();
    form.on_watchdog_ended();
    EXPECT_EQ(w.system_locks, locks + 2);
    expect_still_locked();
    unlock();
  }
}

// The report can be faked by another program's message: the logic looks for
// itself, and a running watchdog, or none while unlocked, changes nothing.
TEST_F(Watching, AReportWhileItRunsOrWhileUnlockedDoesNothing) {
  form.on_watchdog_ended();
  lock();
  w.take();
  form.on_watchdog_ended();
  unlock();
  form.on_watchdog_ended();
  ticks(1);
  EXPECT_EQ(count("watchdog.start"), 0);
  EXPECT_EQ(w.system_locks, 0);
  EXPECT_FALSE(w.watchdog);
}

// How the program ends, and whether the watchdog is left to lock the
// workstation afterwards.
enum class End { ExitUnlocked, ExitLocked, AskedLogoffEndsTheSession, UnaskedSessionEnd };
struct EndCase {
  const char* name;
  End end;
  bool watchdog_left;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndsOfTheProgram : public Watching, public testing::WithParamInterface<EndCase> {};

TEST_P(EndsOfTheProgram, OnlyAnEndThatLeavesNothingToGuardIsQuiet) {
  switch (GetParam().end) {
    case End::ExitUnlocked:
      lock();
      unlock();
      click(Control::CMDexit);
      break;
    case End::ExitLocked:
      // Exit is disabled while locked; whatever reaches it anyway is no end
      // the program chose.
      lock();
      click(Control::CMDexit);
      break;
    case End::AskedLogoffEndsTheSession:
      click(Control::CMDoptions);
      select(Control::OPTlogoff);
      move_slider(1);
      click(Control::CMDok);
      lock();
      ticks(60);
      ASSERT_EQ(w.session_requests, (Log{"log_off"}));
      form.on_end_session(true);
      break;
    case End::UnaskedSessionEnd:
      // Signed out from the secure screen, or another program's log-off.
      lock();
      form.on_end_session(true);
      break;
  }
  // The program may refuse to end at all while locked; if it ends, the
  // watchdog is left exactly where the desktop still needs it.
  if (!w.ended) {
    expect_still_locked();
    EXPECT_TRUE(w.watchdog);
    return;
  }
  EXPECT_EQ(w.watchdog_at_end, GetParam().watchdog_left);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndsOfTheProgram,
    testing::Values(EndCase{"exit_unlocked", End::ExitUnlocked, false},
                    EndCase{"exit_reached_while_locked", End::ExitLocked, true},
                    EndCase{"asked_logoff_ends_the_session", End::AskedLogoffEndsTheSession, false},
                    EndCase{"session_end_not_asked_for", End::UnaskedSessionEnd, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim::unit

namespace holdrim::unit {
namespace {

// While locked the program beats once a tick, and on its own throughout the
// slow hash, which a loaded machine can make outlast the watchdog's patience;
// unlocked nothing beats. A watchdog that stops answering is ended and
// replaced, with the system's lock asked for as for one that ended.
class Beating : public Watching {
 protected:
  void pass_seconds(int n) {
    for (int i = 0; i < n; ++i) {
      w.now_ms += 1000;
      form.on_tick();
    }
  }
};

TEST_F(Beating, OnlyWhileLockedOnceATickAndAroundTheHash) {
  click(Control::CMDok);  // TMRend runs unlocked too
  pass_seconds(3);
  EXPECT_EQ(w.beats, 0);
  lock();
  pass_seconds(3);
  EXPECT_EQ(w.beats, 3);
  w.lock_events->on_background_click();
  const int hashes = w.hashes;
  attempt("wrong");
  EXPECT_EQ(w.hashes, hashes + 1);
  EXPECT_EQ(w.hashes_beating, 1);
  EXPECT_FALSE(w.beating);
  EXPECT_EQ(w.beats, 5);
  unlock();
  EXPECT_EQ(w.hashes_beating, 2);
  EXPECT_FALSE(w.beating);
  const int after = w.beats;
  pass_seconds(3);
  EXPECT_EQ(w.beats, after);
  // Unlocked, the hash of Set Password keeps nothing beating.
  w.texts[Control::TXTpwd1] = "new";
  w.texts[Control::TXTpwd2] = "new";
  click(Control::CMDtest);
  const int before_set = w.hashes;
  click(Control::CMDset);
  EXPECT_EQ(w.hashes, before_set + 1);
  EXPECT_EQ(w.hashes_beating, 2);
  EXPECT_EQ(count("watchdog.busy"), 2);
}

TEST_F(Beating, AFrozenWatchdogIsReplacedOnceItsSilenceReachesItsLimit) {
  lock();
  pass_seconds(12);  // a first answer came in time
  w.watchdog_frozen = true;
  w.take();
  pass_seconds(2);  // silent for 2 s
  w.now_ms += kSilenceMs - 2000 - 1;
  form.on_tick();  // just short of the limit
  EXPECT_EQ(count("watchdog.end"), 0);
  w.now_ms += 1;
  form.on_tick();
  EXPECT_EQ(count("watchdog.end"), 1);
  EXPECT_TRUE(before("watchdog.end", "watchdog.start"));
  EXPECT_EQ(w.system_locks, 1);
  EXPECT_TRUE(w.watchdog);
  EXPECT_EQ(w.watchdogs_started, 2);
  // The new one holds the lock's record as the old one did.
  EXPECT_TRUE(decode(w.watchdog_record).has_value());
  expect_still_locked();
  // It answers: nothing more happens.
  pass_seconds(5);
  EXPECT_EQ(count("watchdog.end"), 1);
  EXPECT_EQ(w.system_locks, 1);
}

// A watchdog just started may take longer for its first answer (a process
// starts slowly on a busy system); after it the usual silence counts.
TEST_F(Beating, ANewWatchdogHasLongerForItsFirstAnswer) {
  w.watchdog_frozen = true;  // not answering yet
  lock();
  pass_seconds(9);
  EXPECT_EQ(count("watchdog.end"), 0);
  pass_seconds(1);
  EXPECT_EQ(count("watchdog.end"), 1);
  EXPECT_TRUE(w.watchdog);
}

TEST_F(Beating, TheLockIsOverOnlyAfterTheRightPassword) {
  EXPECT_TRUE(form.lock_over());
  lock();
  EXPECT_FALSE(form.lock_over());
  w.lock_events->on_background_click();
  attempt("wrong");
  EXPECT_FALSE(form.lock_over());
  unlock();
  EXPECT_TRUE(form.lock_over());
}

}  // namespace
}  // namespace holdrim::unit

namespace holdrim::unit {
namespace {

// The watchdog's side: it looks about once a second and counts the
// program's silence from the time of its last beat, whenever it saw it.
constexpr std::uint64_t kStart = 100000;  // the watch begins; the block holds 0

// The first instant at which `beats` calls the program frozen, from `from`
// on, with no look meanwhile.
std::uint64_t frozen_at(const BeatWatch& beats, std::uint64_t from) {
  std::uint64_t t = from;
  while (!beats.silent(t) && t < from + 60000) ++t;
  return t;
}

TEST(HearingBeats, TheSilenceRunsFromTheLastBeatNotFromTheLook) {
  BeatWatch beats(kStart, 0, true);
  beats.look(kStart + 1000, true, kStart + 1900);  // written at +1000, seen 900 ms later
  EXPECT_EQ(frozen_at(beats, kStart + 1900), kStart + 1000 + kSilenceMs);
  // It wakes once a second until the last stretch, which ends at the limit.
  EXPECT_EQ(beats.wait_ms(kStart + 1900), BeatWatch::kLookMs);
  EXPECT_EQ(beats.wait_ms(kStart + 2900), 600u);
  EXPECT_EQ(beats.wait_ms(kStart + 3500), 0u);
  // The same time read again is no beat.
  beats.look(kStart + 1000, true, kStart + 3000);
  EXPECT_TRUE(beats.silent(kStart + 3500));
  // A later one is.
  beats.look(kStart + 3400, true, kStart + 3450);
  EXPECT_FALSE(beats.silent(kStart + 3500));
}

TEST(HearingBeats, LongerBeforeTheFirstBeatAndUntilTheProgramIsUp) {
  BeatWatch beats(kStart, 0, true);
  beats.look(0, true, kStart + 500);  // what the block held at the start
  EXPECT_EQ(frozen_at(beats, kStart + 500), kStart + kStartUpMs);
  EXPECT_EQ(beats.wait_ms(kStart + 500), BeatWatch::kLookMs);

  // A program started again beats once, then takes its time to lock: 10 s.
  BeatWatch resumed(kStart, 0, false);
  resumed.look(kStart + 100, false, kStart + 1000);
  EXPECT_EQ(frozen_at(resumed, kStart + 1000), kStart + 100 + kStartUpMs);
  // Up 6 s later, with no beat since: the usual silence, from the look that
  // saw it up.
  resumed.look(kStart + 100, true, kStart + 6100);
  EXPECT_EQ(frozen_at(resumed, kStart + 6100), kStart + 6100 + kSilenceMs);
}

// What a program left in the block before it froze, seen first at a look a
// second after its last honest beat: the silence is found no later than the
// limit after that look.
struct LeftCase {
  const char* name;
  std::uint64_t written;
  std::uint64_t frozen_at;  // after the honest beat at kStart + 1000
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftBehind : public testing::TestWithParam<LeftCase> {};

TEST_P(LeftBehind, NeverKeepsAFrozenProgramFromBeingFound) {
  BeatWatch beats(kStart, 0, true);
  beats.look(kStart + 1000, true, kStart + 1000);
  beats.look(GetParam().written, true, kStart + 2000);
  EXPECT_EQ(frozen_at(beats, kStart + 2000), GetParam().frozen_at);
  // However long it goes on being read.
  for (std::uint64_t t = kStart + 2000; t < kStart + 10000; t += 1000)
    beats.look(GetParam().written, true, t);
  EXPECT_TRUE(beats.silent(GetParam().frozen_at));
}

INSTANTIATE_TEST_SUITE_P(
    Times, LeftBehind,
    testing::Values(LeftCase{"an_hour_ahead", kStart + 3600000, kStart + 2000 + kSilenceMs},
                    LeftCase{"the_largest", std::numeric_limits<std::uint64_t>::max(),
                             kStart + 2000 + kSilenceMs},
                    // Earlier than the beat already counted: that beat stands.
                    LeftCase{"behind_the_last_beat", kStart + 500, kStart + 1000 + kSilenceMs},
                    LeftCase{"zero_again", 0, kStart + 1000 + kSilenceMs}),
    [](const auto& info) { return std::string(info.param.name); });

// Told to leave, the watchdog goes only for a live program that answers
// that the lock is over; a silent or ended one is a loss, never a leave.
TEST(StandingDown, OnlyALiveProgramThatAnswersOverLetsTheWatchdogGo) {
  struct Case {
    const char* what;
    bool ended;
    bool window;
    std::optional<bool> over;
    StandDown expected;
  };
  const Case cases[] = {
      {"answers over", false, true, true, StandDown::kLeave},
      {"answers still locked", false, true, false, StandDown::kWatchOn},
      {"silent", false, true, std::nullopt, StandDown::kLost},
      {"ended", true, false, std::nullopt, StandDown::kLost},
      {"ended, with an answer left", true, true, true, StandDown::kLost},
      {"no window to ask", false, false, std::nullopt, StandDown::kWatchOn},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stand_down(c.ended, c.window, c.over), c.expected) << c.what;
}

// Neither side counts the time the system sleeps as silence: the program's
// side does not end its watchdog for the answers it could not give, and the
// watchdog takes no beat missed while the program said the system sleeps for
// a freeze; a program that does not come back from the sleep is found within
// the silence limit of its wake.
TEST_F(Beating, NeitherSideCountsTheTimeAsleep) {
  lock();
  ticks(2);
  form.on_suspend();
  EXPECT_TRUE(w.watchdog_told_asleep);
  w.now_ms += 3'600'000;     // an hour asleep
  w.watchdog_frozen = true;  // no answer yet: it has not looked since
  form.on_wake();
  EXPECT_FALSE(w.watchdog_told_asleep);
  w.take();
  form.on_tick();
  EXPECT_EQ(count("watchdog.end"), 0) << "the hour asleep was taken for the watchdog's silence";
  w.now_ms += kSilenceMs;
  form.on_tick();
  EXPECT_EQ(count("watchdog.end"), 1) << "silent past its limit after the wake";
}

TEST(HearingBeats, TheTimeAsleepIsNoSilence) {
  constexpr std::uint64_t kStart = 1'000'000;
  constexpr std::uint64_t kWoke = kStart + 3'600'000;
  BeatWatch beats(kStart, 0, true);
  beats.look(kStart + 100, true, kStart + 500);  // a beat, then the program says it sleeps
  beats.asleep(true, 1000, kStart + 1500);       // a look in time before the sleep
  EXPECT_FALSE(beats.silent(kStart + 1500));
  // The look after the sleep, whether the sleep came in the wait or between
  // the last look and the wait: late by far.
  beats.asleep(true, 1000, kWoke);
  EXPECT_FALSE(beats.silent(kWoke)) << "the hour asleep was taken for a freeze";
  // Woken, the watchdog runs on before the program does: still asleep.
  beats.asleep(true, 1000, kWoke + 1000);
  beats.asleep(true, 1000, kWoke + 2000);
  EXPECT_FALSE(beats.silent(kWoke + 2000));
  // The program says it woke, and then beats no more: frozen.
  beats.asleep(false, 1000, kWoke + 3000);
  EXPECT_FALSE(beats.silent(kWoke + 3000));
  EXPECT_TRUE(beats.silent(kWoke + 2000 + kSilenceMs));
}

// Any program can send the program's window the system's "about to sleep":
// while nothing slept, the program's word forgives no silence, and a program
// frozen after that word is found as soon as after any other freeze.
TEST(HearingBeats, ASleepOnlySaidIsNoSleep) {
  constexpr std::uint64_t kStart = 1'000'000;
  BeatWatch beats(kStart, 0, true);
  beats.look(kStart + 100, true, kStart + 500);  // the last beat
  std::uint64_t now = kStart + 500;
  while (now < kStart + 100 + kSilenceMs) {
    now += 1000;  // each look in time: the watchdog did not stand still
    beats.asleep(true, 1000, now);
  }
  EXPECT_TRUE(beats.silent(now)) << "a sleep only said kept a frozen program from being found";
  // A watchdog held up on a loaded machine, with no word of a sleep, forgives
  // nothing either.
  BeatWatch held(kStart, 0, true);
  held.look(kStart + 100, true, kStart + 500);
  held.asleep(false, 1000, kStart + 10'000);
  EXPECT_TRUE(held.silent(kStart + 10'000));
}

}  // namespace
}  // namespace holdrim::unit
