// Nothing but the password opens the lock: Set Password is out of reach
// while locked, a WM_QUIT from outside does not end a locked program, and
// other programs' windows go back beneath the cover.
#include "rig.h"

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
      click(Control::CMDd);
      break;
    case Before::Applied:
      click(Control::CMDapply);  // the hidden lock screen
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
  click(Control::CMDok);  // creates the hidden lock screen and starts TMRend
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

}  // namespace
}  // namespace holdrim::unit
