#include "tests/unit/rig.h"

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
    ASSERT_NE(w.lock_events, nullptr) << "no lock screen to unlock";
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
// action and disarms the countdown. The program ends with the session itself,
// the hidden lock screen closed (suppression off) first.
TEST_P(OkCountdown, RequestComesOnTheTickThatCompletesTheMinutes) {
  const auto& c = GetParam();
  arm(c.option, c.minutes, Control::CMDok);
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(survives(c.minutes * 60 - 1));
  EXPECT_EQ(form.state().countdown, 1);
  EXPECT_TRUE(w.session_requests.empty());
  ticks(1);
  EXPECT_EQ(w.session_requests, (Log{c.request}));
  EXPECT_EQ(form.state().countdown, 0);
  EXPECT_TRUE(survives(600));
  EXPECT_EQ(w.session_requests.size(), 1u);  // a refused request is not made again
  form.on_end_session(true);
  EXPECT_EQ(w.at_end, Switches{});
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
  EXPECT_TRUE(w.session_requests.empty());
  ticks(1);
  EXPECT_EQ(w.session_requests, (Log{"reboot"}));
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
  EXPECT_TRUE(w.session_requests.empty());
  ticks(1);
  EXPECT_EQ(w.session_requests, (Log{"log_off"}));
}

TEST_F(Countdown, ActionIsReadAtTheCompletingTickAndWaitsAtOneWithNone) {
  arm(Control::OPTlogoff, 1, Control::CMDok);
  select(Control::OPTnone);  // without Apply or Ok: the count goes on
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(survives(60 + 500));
  EXPECT_EQ(form.state().countdown, 1);
  EXPECT_TRUE(w.session_requests.empty());

  select(Control::OPTreboot);
  ticks(1);
  EXPECT_EQ(w.session_requests, (Log{"reboot"}));
}

TEST_F(Countdown, LockWithNothingArmedTicksAndDoesNothing) {
  lock();
  w.take();
  ticks(5000);
  EXPECT_EQ(w.take(), Log{});
  EXPECT_EQ(form.state().countdown, 0);
}

// Locked when the time comes: the request, and the lock stays exactly as it
// was. Refused, it stays so, and the password still opens it; when the
// session really ends, the keys and the lock screen go first.
TEST_F(Countdown, DueWhileLockedRequestsAndStaysLockedUntilTheSessionEnds) {
  arm(Control::OPTlogoff, 1, Control::CMDok);
  ticks(30);
  lock();
  ticks(29);
  EXPECT_TRUE(w.session_requests.empty());
  ticks(1);
  EXPECT_EQ(w.session_requests, (Log{"log_off"}));
  w.take();
  form.on_end_session(false);
  EXPECT_TRUE(survives(120));
  EXPECT_EQ(w.take(), Log{});
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_TRUE(w.keys_suppressed);
  EXPECT_TRUE(w.task_keys_held);
  EXPECT_TRUE(w.lock_shown);
  EXPECT_FALSE(w.window_visible);

  form.on_end_session(true);
  EXPECT_EQ(w.at_end, Switches{});
}

// Any program can send the end-session message: while locked it counts only
// when the system says the session is ending.
TEST_F(Countdown, AnEndSessionTheSystemDoesNotConfirmLeavesTheLockAsItIs) {
  arm(Control::OPTlogoff, 1, Control::CMDok);
  lock();
  ticks(60);
  w.ending_session = false;
  w.take();
  form.on_end_session(true);
  EXPECT_EQ(w.take(), Log{});
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_TRUE(w.task_keys_held);
  EXPECT_TRUE(w.keys_suppressed);
  unlock();
  // Unlocked there is nothing to open: the message ends the program.
  form.on_end_session(true);
  EXPECT_TRUE(w.ended);
}

TEST_F(Countdown, AfterARefusedRequestWhileLockedThePasswordStillUnlocks) {
  arm(Control::OPTreboot, 1, Control::CMDapply);
  lock();
  ticks(60);
  EXPECT_EQ(w.session_requests, (Log{"reboot"}));
  form.on_end_session(false);
  unlock();
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_FALSE(w.task_keys_held);
  EXPECT_FALSE(w.ended);
  // Disarmed: the next Lock asks for nothing.
  lock();
  EXPECT_TRUE(survives(600));
  EXPECT_EQ(w.session_requests.size(), 1u);
}

TEST_F(Countdown, ReArmingRestartsFromTheFullTime) {
  arm(Control::OPTlogoff, 2, Control::CMDok);
  ticks(100);
  click(Control::CMDoptions);
  press(Control::CMDok);
  EXPECT_EQ(form.state().countdown, 120);
}

}  // namespace
}  // namespace holdrim::unit
