#include "rig.h"

namespace holdrim::unit {
namespace {

class Countdown : public Rig {
 protected:
  void SetUp() override { start("pw"); }
  void arm(Control option, int minutes, Control button) {
    click(Control::CMDoptions);
    select(option);
    move_slider(minutes);
    click(button);
  }
  void lock() { click(Control::CMDlock); }
  void unlock() {
    w.lock_events->on_background_click();
    attempt("pw");
  }
  // Runs n ticks and says whether the program is still running afterwards.
  bool survives(int n) {
    ticks(n);
    return !w.ended;
  }
};

struct DueCase {
  const char* name;
  Control option;
  int minutes;
  const char* request;
};
void PrintTo(const DueCase& c, std::ostream* os) { *os << c.name; }

class OkCountdown : public Countdown, public testing::WithParamInterface<DueCase> {};

// After Ok the countdown runs unlocked; the completing tick asks for the
// action, closes the hidden lock screen (suppression off) and ends.
TEST_P(OkCountdown, RequestComesOnTheTickThatCompletesTheMinutes) {
  const auto& c = GetParam();
  arm(c.option, c.minutes, Control::CMDok);
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(survives(c.minutes * 60 - 1));
  EXPECT_EQ(form.state().countdown, 1);
  w.take();
  ticks(1);
  EXPECT_EQ(w.take(), (Log{c.request, "lock.destroy", "keys off", "end_now"}));
}

INSTANTIATE_TEST_SUITE_P(Actions, OkCountdown,
                         testing::Values(DueCase{"logoff_1", Control::OPTlogoff, 1, "log_off"},
                                         DueCase{"reboot_1", Control::OPTreboot, 1, "reboot"},
                                         DueCase{"logoff_5", Control::OPTlogoff, 5, "log_off"},
                                         DueCase{"reboot_59", Control::OPTreboot, 59, "reboot"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Countdown, ApplyArmsButOnlyLockStartsTheCount) {
  arm(Control::OPTreboot, 5, Control::CMDapply);
  EXPECT_FALSE(w.timer_running);
  EXPECT_EQ(form.state().countdown, 300);
  lock();
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(survives(299));
  w.take();
  ticks(1);
  EXPECT_EQ(w.take(), (Log{"reboot", "lock.destroy", "keys off", "end_now"}));
}

TEST_F(Countdown, UnlockPausesAndTheNextLockGoesOnFromThere) {
  arm(Control::OPTlogoff, 5, Control::CMDapply);
  lock();
  ticks(100);
  unlock();
  EXPECT_FALSE(w.timer_running);
  EXPECT_EQ(form.state().countdown, 200);
  lock();
  EXPECT_TRUE(survives(199));
  ticks(1);
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(count("log_off"), 1);
}

TEST_F(Countdown, ActionIsReadAtTheCompletingTickAndWaitsAtOneWithNone) {
  arm(Control::OPTlogoff, 1, Control::CMDok);
  select(Control::OPTnone);  // without Apply or Ok: the count goes on
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(survives(60 + 500));
  EXPECT_EQ(form.state().countdown, 1);
  EXPECT_EQ(count("log_off") + count("reboot"), 0);

  select(Control::OPTreboot);
  w.take();
  ticks(1);
  EXPECT_EQ(w.take(), (Log{"reboot", "lock.destroy", "keys off", "end_now"}));
}

TEST_F(Countdown, LockWithNothingArmedTicksAndDoesNothing) {
  lock();
  w.take();
  ticks(5000);
  EXPECT_EQ(w.take(), Log{});
  EXPECT_EQ(form.state().countdown, 0);
}

// Locked when the time comes: the request, then the shown lock screen closes
// (suppression off), then the end.
TEST_F(Countdown, DueWhileLockedClosesTheLockScreenBeforeEnding) {
  arm(Control::OPTlogoff, 1, Control::CMDok);
  ticks(30);
  lock();
  ticks(29);
  w.take();
  ticks(1);
  EXPECT_EQ(w.take(), (Log{"log_off", "lock.destroy", "keys off", "end_now"}));
}

TEST_F(Countdown, ReArmingRestartsFromTheFullTime) {
  arm(Control::OPTlogoff, 2, Control::CMDok);
  ticks(100);
  click(Control::CMDoptions);
  click(Control::CMDok);
  EXPECT_EQ(form.state().countdown, 120);
}

}  // namespace
}  // namespace holdrim::unit
