// Nothing but the password opens the lock: Set Password is out of reach
// while locked, a WM_QUIT from outside does not end a locked program, and
// other programs' windows go back beneath the cover.
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "pw";

class Holding : public Rig {
 protected:
  void SetUp() override { start(kPassword); }
  void lock() {
    click(Control::CMDlock);
    w.take();
  }
  void bring_prompt() {
    w.lock_events->on_background_click();
    w.take();
  }
  void unlock() {
    w.lock_events->on_background_click();
    attempt(kPassword);
    w.take();
  }
  // Another program's window came above the cover, or took the keyboard.
  void push_out_of_front() { w.lock()->in_front = false; }
};

// ---- Set Password ----

struct SetButtonCase {
  const char* name;
  bool tested_before_lock;  // a passing Test enables CMDset
};
void PrintTo(const SetButtonCase& c, std::ostream* os) { *os << c.name; }

class SetButtonAcrossTheLock : public Holding, public testing::WithParamInterface<SetButtonCase> {};

TEST_P(SetButtonAcrossTheLock, IsDisabledWhileLockedAndGetsItsStateBackAtUnlock) {
  if (GetParam().tested_before_lock) {
    w.texts[Control::TXTpwd1] = "new";
    w.texts[Control::TXTpwd2] = "new";
    click(Control::CMDtest);
  }
  const bool before = w.enabled(Control::CMDset);
  EXPECT_EQ(before, GetParam().tested_before_lock);
  lock();
  EXPECT_FALSE(w.enabled(Control::CMDset));
  attempt("wrong");
  EXPECT_FALSE(w.enabled(Control::CMDset));  // a wrong attempt gives nothing back
  unlock();
  EXPECT_EQ(w.enabled(Control::CMDset), before);
  EXPECT_TRUE(opens(kPassword));
}

INSTANTIATE_TEST_SUITE_P(States, SetButtonAcrossTheLock,
                         testing::Values(SetButtonCase{"disabled", false},
                                         SetButtonCase{"enabled_by_test", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- WM_QUIT ----

TEST_F(Holding, QuitWhileLockedIsIgnoredAndTheLockHolds) {
  lock();
  bring_prompt();
  form.on_quit();
  EXPECT_EQ(w.take(), Log{});
  EXPECT_FALSE(w.ended);
  EXPECT_TRUE(w.keys_suppressed);
  attempt(kPassword);
  EXPECT_FALSE(form.lock_screen().exists());
}

enum class Before { LockedOnce, Disabled, Applied };
struct QuitCase {
  const char* name;
  Before before;
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitWhileUnlocked : public Holding, public testing::WithParamInterface<QuitCase> {};

TEST_P(QuitWhileUnlocked, EndsAsExitDoesWithCtrlAltDelSwitchedBackOn) {
  switch (GetParam().before) {
    case Before::LockedOnce:
      lock();
      unlock();
      break;
    case Before::Disabled:
      press(Control::CMDd);
      break;
    case Before::Applied:
      press(Control::CMDapply);  // the hidden lock screen
      break;
  }
  form.on_quit();
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(w.at_end, Switches{});
}

INSTANTIATE_TEST_SUITE_P(States, QuitWhileUnlocked,
                         testing::Values(QuitCase{"locked_once", Before::LockedOnce},
                                         QuitCase{"disabled", Before::Disabled},
                                         QuitCase{"hidden_lock_screen_after_apply",
                                                  Before::Applied}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Other programs' windows ----

struct FrontCase {
  const char* name;
  bool prompt_up;
  bool in_front;
};
void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

class FrontOnTick : public Holding, public testing::WithParamInterface<FrontCase> {};

// The one-second tick checks the cover and puts it back only when it has to;
// the prompt, when it is up, goes back above it with the focus in TXTpwd1.
TEST_P(FrontOnTick, RaisesTheCoverAndThePromptOnlyWhenPushedOut) {
  const auto& c = GetParam();
  lock();
  if (c.prompt_up) bring_prompt();
  w.lock()->in_front = c.in_front;
  w.focused = Control::CMDunlocksys;
  const int shows = w.shows;
  ticks(1);
  EXPECT_TRUE(w.lock()->in_front);
  EXPECT_EQ(w.lock()->raises, c.in_front ? 0 : 1);
  EXPECT_EQ(w.window_visible, c.prompt_up);  // a hidden prompt stays hidden
  const bool prompt_back = c.prompt_up && !c.in_front;
  EXPECT_EQ(w.shows, shows + (prompt_back ? 1 : 0));
  EXPECT_EQ(w.focused, prompt_back ? Control::TXTpwd1 : Control::CMDunlocksys);
  // The cover first, then the prompt above it.
  if (prompt_back) {
    EXPECT_TRUE(before("lock.raise", "show"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontOnTick,
                         testing::Values(FrontCase{"in_front_prompt_hidden", false, true},
                                         FrontCase{"in_front_prompt_up", true, true},
                                         FrontCase{"pushed_out_prompt_hidden", false, false},
                                         FrontCase{"pushed_out_prompt_up", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Holding, AnEventRaisesAtOnceButOnlyTwiceBetweenTicks) {
  lock();
  for (int i = 0; i < 4; ++i) {
    push_out_of_front();
    w.lock_events->on_disturbed();
  }
  EXPECT_EQ(w.lock()->raises, 2);
  EXPECT_FALSE(w.lock()->in_front);  // left to the tick
  ticks(1);
  EXPECT_EQ(w.lock()->raises, 3);
  push_out_of_front();
  w.lock_events->on_disturbed();  // the tick made room again
  EXPECT_EQ(w.lock()->raises, 4);
}

TEST_F(Holding, AnEventThatChangedNothingCostsNoRaise) {
  lock();
  for (int i = 0; i < 5; ++i) w.lock_events->on_disturbed();
  EXPECT_EQ(w.take(), Log{});
  push_out_of_front();
  w.lock_events->on_disturbed();
  EXPECT_EQ(w.lock()->raises, 1);
  EXPECT_TRUE(w.lock()->in_front);
  EXPECT_FALSE(w.window_visible);  // the prompt was not up
}

// The hidden lock screen of Ok or Apply is no lock: the unlocked desktop is
// left alone.
TEST_F(Holding, NothingIsRaisedWhileUnlocked) {
  w.slider = 5;
  select(Control::OPTlogoff);
  press(Control::CMDok);  // creates the hidden lock screen and starts TMRend
  push_out_of_front();
  w.take();
  ticks(3);
  w.lock_events->on_disturbed();
  EXPECT_EQ(w.lock()->raises, 0);

  lock();
  unlock();
  w.take();
  ticks(2);
  EXPECT_EQ(count("lock.raise"), 0);  // no lock screen left to raise
}

// ---- A window that fights the cover ----

// A program that puts its window back above the cover each time it goes
// beneath may be showing a fake prompt: after three put-backs within five
// seconds, the next time it is above the system's own lock takes over, and
// the cover stays. The put-backs are counted by the ticks.
TEST_F(Holding, AWindowAboveAgainAfterThreePutBacksInFiveSecondsGetsTheSystemsLock) {
  lock();
  for (int round = 0; round < 3; ++round) {
    push_out_of_front();
    ticks(1);
  }
  EXPECT_EQ(w.system_locks, 0);
  push_out_of_front();
  w.lock_events->on_disturbed();
  EXPECT_EQ(w.system_locks, 1);
  EXPECT_EQ(w.lock()->raises, 4);
  EXPECT_TRUE(form.lock_screen().shown());  // locked behind the system's lock
  EXPECT_TRUE(w.keys_suppressed);
  // The count starts again: three more put-backs before the next request.
  for (int round = 0; round < 3; ++round) {
    push_out_of_front();
    ticks(1);
  }
  EXPECT_EQ(w.system_locks, 1);
  push_out_of_front();
  ticks(1);
  EXPECT_EQ(w.system_locks, 2);
}

struct FightCase {
  const char* name;
  std::vector<int> ticks_between;  // between one put-back and the next, over again
  bool default_desktop;
  int system_locks;
};
void PrintTo(const FightCase& c, std::ostream* os) { *os << c.name; }

class NoFight : public Holding, public testing::WithParamInterface<FightCase> {};

TEST_P(NoFight, PutBacksFurtherApartOrOnAnotherDesktopAreNone) {
  lock();
  w.default_desktop_input = GetParam().default_desktop;
  for (int round = 0; round < 8; ++round) {
    push_out_of_front();
    w.lock_events->on_disturbed();
    const auto& gaps = GetParam().ticks_between;
    ticks(gaps[round % gaps.size()]);
  }
  EXPECT_EQ(count("lock_workstation"), GetParam().system_locks);
  EXPECT_EQ(w.lock()->raises, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoFight,
    testing::Values(FightCase{"every_two_seconds", {2}, true, 0},
                    // Three within five ticks, the fourth is a fight; twice in eight.
                    FightCase{"every_second", {1}, true, 2},
                    // The fourth 4 ticks after the first: the three before it
                    // lie within five ticks (ticks 0, 2, 3, then 4; 6, 7, 8, 10).
                    FightCase{"fourth_four_ticks_after_the_first", {2, 1, 1}, true, 2},
                    // The fourth 5 ticks after the first, again and again
                    // (ticks 0, 2, 4, 5, 7, 9, 10...): the first has fallen out.
                    FightCase{"fourth_five_ticks_after_the_first", {2, 2, 1}, true, 0},
                    // The secure desktop or the system's lock has the input: what
                    // is raised there is no fight (the desktop switch is answered
                    // on its own).
                    FightCase{"other_desktop", {1}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The cover's shape ----

TEST_F(Holding, TheShapeIsKeptOnEveryDisturbanceAndTickAndWhatCannotBeKeptGoesToTheSystem) {
  lock();
  w.lock_events->on_disturbed();
  ticks(1);
  EXPECT_EQ(w.lock()->shape_checks, 2);
  EXPECT_EQ(w.system_locks, 0);

  w.lock_shape_kept = false;
  for (int i = 0; i < 4; ++i) w.lock_events->on_disturbed();  // beyond the raises' limit
  EXPECT_EQ(w.lock()->shape_checks, 6);
  ticks(2);
  EXPECT_EQ(w.system_locks, 1);  // once for the loss, not every second
  EXPECT_TRUE(form.lock_screen().shown());

  w.lock_shape_kept = true;
  ticks(1);
  w.lock_shape_kept = false;
  ticks(1);
  EXPECT_EQ(w.system_locks, 2);  // lost again
  unlock();
  const int checks = w.lock_screens.back()->shape_checks;
  ticks(2);
  EXPECT_EQ(w.lock_screens.back()->shape_checks, checks);  // unlocked: nothing to keep
}

// ---- What holds the lock fails ----

struct HoldFailCase {
  const char* name;
  bool shows, paints, hook, rules;
  std::string_view told;
  bool at_lock;  // found at Lock itself, else at the next tick
};
void PrintTo(const HoldFailCase& c, std::ostream* os) { *os << c.name; }

class HoldingFails : public Holding, public testing::WithParamInterface<HoldFailCase> {};

TEST_P(HoldingFails, TheSystemsLockIsAskedForOnceALockAndTheUserTold) {
  const auto& c = GetParam();
  auto fail = [&] {
    w.lock_shows = c.shows;
    w.lock_paints = c.paints;
    w.task_keys_fail = !c.hook;
    w.rules_fail = !c.rules;
  };
  if (c.at_lock) fail();
  click(Control::CMDlock);
  if (!c.at_lock) {
    EXPECT_EQ(w.system_locks, 0);
    fail();  // the window's painting, the hook's thread after Lock returned
    ticks(1);
  }
  EXPECT_EQ(w.boxes, (Boxes{{c.told, style::kStop}}));
  EXPECT_TRUE(before("lock_workstation", msgbox(style::kStop, c.told)));
  EXPECT_TRUE(form.lock_screen().shown());  // locked behind the system's lock
  ticks(3);
  EXPECT_EQ(w.system_locks, 1);
  EXPECT_EQ(w.boxes.size(), 1u);

  unlock();
  click(Control::CMDlock);
  ticks(1);
  EXPECT_EQ(w.system_locks, 2);  // the next lock is checked again
}

INSTANTIATE_TEST_SUITE_P(Cases, HoldingFails,
                         testing::Values(HoldFailCase{"cover_not_shown", false, true, true, true,
                                                      text::kCoverNotShown, true},
                                         HoldFailCase{"cover_not_painted", true, false, true, true,
                                                      text::kCoverNotPainted, false},
                                         HoldFailCase{"hook_thread_not_made", true, true, false,
                                                      true, text::kTaskKeysNotHeld, true},
                                         HoldFailCase{"hook_not_put_in_place", true, true, false,
                                                      true, text::kTaskKeysNotHeld, false},
                                         // The process's own rules at its start; a thread's, set by
                                         // the hook's thread after Lock returned.
                                         HoldFailCase{"process_rules_not_set", true, true, true,
                                                      false, text::kAccessRulesNotSet, true},
                                         HoldFailCase{"thread_rules_not_set", true, true, true,
                                                      false, text::kAccessRulesNotSet, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Holding, WhileEverythingHoldsNothingIsAskedOrTold) {
  lock();
  ticks(5);
  EXPECT_EQ(w.system_locks, 0);
  EXPECT_TRUE(w.boxes.empty());
  // Disable's keys are no lock: a hook that fails then calls for nothing.
  unlock();
  w.task_keys_fail = true;
  w.rules_fail = true;
  press(Control::CMDd);
  ticks(2);
  EXPECT_EQ(w.system_locks, 0);
}

}  // namespace
}  // namespace holdrim::unit
