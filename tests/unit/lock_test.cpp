#include "logic/texts.h"
#include "rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "Pass word";

std::string attempts_report(int n) {
  return msgbox(64, "There were " + std::to_string(n) +
                        " unsucesfull password cracking attempts at gaining access to your "
                        "computer.");
}
const std::string kNoAttemptsReport =
    msgbox(16, "There were \"NO\" attempts at accessing your system");

const Log kLockSteps = {
    "timer.start 1000",
    "set_visible CMDunlocksys 1",
    "set_visible CMDlock 0",
    "set_height 2190",
    "set_enabled CMDexit 0",
    "set_enabled CMDtest 0",
    "set_enabled CMDset 0",
    "set_visible TXTpwd2 0",
    "set_visible LBLpwd2 0",
    "set_text TXTpwd1 ",
    "set_text TXTpwd2 ",
    "set_text LBLpwd1 Enter Password:",
    "set_enabled CMDoptions 0",
    "on_top 1",
};

// Everything a matching Unlock does after its report.
const Log kUnlockSteps = {
    "hook off",
    "keys off",
    "lock.destroy",
    "keys off",
    "on_top 0",
    "set_visible CMDlock 1",
    "set_visible CMDunlocksys 0",
    "set_enabled CMDexit 1",
    "set_visible TXTpwd2 1",
    "set_visible LBLpwd2 1",
    "timer.stop",
    "set_text TXTpwd1 ",
    "set_text LBLpwd1 New Password:",
    "set_enabled CMDtest 1",
    "set_enabled CMDoptions 1",
    "set_enabled CMDset 0",  // as it was at Lock
};

Log concat(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Locking : public Rig {
 protected:
  void SetUp() override { start(kPassword); }
  // Lock, then the mouse brings the prompt up.
  void lock() {
    click(Control::CMDlock);
    w.lock_events->on_background_click();
  }
};

TEST_F(Locking, LockReshapesTheWindowCreatesTheLockScreenThenHides) {
  click(Control::CMDlock);
  EXPECT_EQ(w.take(),
            concat(kLockSteps, {"lock.create", "keys on", "lock.show", "hook on", "hide"}));
  EXPECT_TRUE(w.timer_running);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_FALSE(w.window_visible);
  EXPECT_TRUE(w.on_top);
}

// The password typed into the boxes before Lock is no key left in the door:
// Unlock with nothing typed since is a wrong attempt.
TEST_F(Locking, LockEmptiesBothBoxesSoWhatWasTypedBeforeDoesNotUnlock) {
  w.texts[Control::TXTpwd1] = kPassword;
  w.texts[Control::TXTpwd2] = kPassword;
  click(Control::CMDlock);
  EXPECT_EQ(w.text(Control::TXTpwd1), "");
  EXPECT_EQ(w.text(Control::TXTpwd2), "");
  w.lock_events->on_background_click();
  click(Control::CMDunlocksys);
  EXPECT_EQ(form.state().failedAttempts, 1);
  EXPECT_TRUE(form.lock_screen().shown());
}

TEST_F(Locking, RightPasswordAtFirstTryReportsNoAttemptsWithStopIcon) {
  lock();
  w.take();
  attempt(kPassword);
  EXPECT_EQ(w.take(), concat({kNoAttemptsReport}, kUnlockSteps));
  EXPECT_FALSE(w.keys_suppressed);
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_FALSE(w.timer_running);
  EXPECT_FALSE(w.on_top);
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(form.state().password, kPassword);
  EXPECT_TRUE(w.enabled(Control::CMDlock));
}

TEST_F(Locking, WrongPasswordsAreCountedAndTheTotalIsNeverReset) {
  lock();
  for (const char* typed : {"pass word", "Pass word ", "Pass  word"}) {
    w.take();
    attempt(typed);
    // The text is left for the user to correct, selected so that typing
    // replaces it, in the box that has the focus again.
    EXPECT_EQ(w.take(), (Log{msgbox(0, text::kInitialWrongPasswordMessage), "focus TXTpwd1",
                             "select_all TXTpwd1"}))
        << typed;
    EXPECT_EQ(w.text(Control::TXTpwd1), typed);
  }
  EXPECT_EQ(form.state().failedAttempts, 3);
  attempt(kPassword);
  EXPECT_EQ(w.take(), concat({attempts_report(3)}, kUnlockSteps));

  lock();
  attempt("");
  attempt(kPassword);
  EXPECT_EQ(count(attempts_report(4)), 1);
}

TEST_F(Locking, TheCountSaturatesAtTheLargestShortValue) {
  lock();
  for (int i = 0; i < 32767 + 5; ++i) {
    attempt("wrong");
    w.log.clear();
  }
  EXPECT_EQ(form.state().failedAttempts, 32767);
  attempt(kPassword);
  EXPECT_EQ(w.log.at(0), attempts_report(32767));
}

struct WrongAnswerCase {
  const char* name;
  bool checked_at_attempt;
  const char* applied_message;  // stored by Ok first; null: never applied
  std::string_view shown;
};
void PrintTo(const WrongAnswerCase& c, std::ostream* os) { *os << c.name; }

class WrongAnswer : public Locking, public testing::WithParamInterface<WrongAnswerCase> {};

// CHKmessage is read at the moment of the attempt, not when options were
// applied.
TEST_P(WrongAnswer, ChoosesTheMessageByTheCheckBoxAsItIsNow) {
  const auto& c = GetParam();
  if (c.applied_message) {
    w.texts[Control::TXTmessage] = c.applied_message;
    click(Control::CMDok);
  }
  w.set_checked(Control::CHKmessage, c.checked_at_attempt);
  lock();
  w.take();
  attempt("wrong");
  EXPECT_EQ(w.take().at(0), msgbox(0, c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongAnswer,
    testing::Values(WrongAnswerCase{"checked_never_applied", true, nullptr,
                                    text::kInitialWrongPasswordMessage},
                    WrongAnswerCase{"unchecked_never_applied", false, nullptr,
                                    text::kBuiltInWrongPasswordMessage},
                    WrongAnswerCase{"checked_applied", true, "Go away.", "Go away."},
                    WrongAnswerCase{"unchecked_after_applying", false, "Go away.",
                                    text::kBuiltInWrongPasswordMessage},
                    WrongAnswerCase{"checked_applied_empty", true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The lock screen's life ----

TEST_F(Locking, EachLockAfterAnUnlockGetsANewPlainLockScreen) {
  w.chosen_color = 0x00FF0000;
  w.chosen_file = "C:\\pic.bmp";
  click(Control::CMDapply);
  ASSERT_EQ(w.lock_screens.size(), 1u);
  EXPECT_EQ(w.lock_screens[0]->picture, "C:\\pic.bmp");
  lock();
  attempt(kPassword);
  w.take();

  click(Control::CMDlock);
  EXPECT_EQ(w.take(),
            concat(kLockSteps, {"lock.create", "keys on", "lock.show", "hook on", "hide"}));
  ASSERT_EQ(w.lock_screens.size(), 2u);
  EXPECT_EQ(w.lock()->background, kBlack);
  EXPECT_EQ(w.lock()->picture_background, kBlack);
  EXPECT_EQ(w.lock()->picture, "");
}

TEST_F(Locking, ApplyCreatesTheLockScreenHiddenAndLockOnlyShowsIt) {
  click(Control::CMDapply);
  EXPECT_EQ(w.log.at(0), "swatch 0x00000000");
  EXPECT_EQ(w.log.at(1), "lock.create");
  EXPECT_EQ(w.log.at(2), "keys on");
  EXPECT_FALSE(w.lock()->shown);
  w.take();
  click(Control::CMDlock);
  EXPECT_EQ(w.take(), concat(kLockSteps, {"lock.show", "hook on", "hide"}));
  w.lock_events->on_background_click();
  attempt(kPassword);
  EXPECT_EQ(count("keys off"), 2);
}

TEST_F(Locking, EnableAfterApplyLeavesTheLockScreenUnsuppressed) {
  click(Control::CMDapply);
  click(Control::CMDe);
  w.take();
  click(Control::CMDlock);
  EXPECT_EQ(count("keys on"), 0);
  EXPECT_FALSE(w.keys_suppressed);
  w.lock_events->on_background_click();
  attempt(kPassword);
  EXPECT_EQ(count("keys off"), 2);
}

TEST_F(Locking, AboutStaysUsableWhileLocked) {
  lock();
  w.take();
  click(Control::CMDabout);
  EXPECT_EQ(w.take(), (Log{msgbox(0, "Holdrim 2.0.1 (beta).\r\nBy Pellowan.")}));
}

// ---- The mouse on the lock screen ----

TEST_F(Locking, MadeUpMoveUnderAStillCursorDoesNotBringThePrompt) {
  w.cursor = {123, 45};
  click(Control::CMDlock);
  w.take();
  w.lock_events->on_background_mouse_move({123, 45});
  EXPECT_EQ(w.take(), Log{});
  EXPECT_FALSE(w.window_visible);

  w.lock_events->on_background_mouse_move({124, 45});
  EXPECT_EQ(w.take(), (Log{"show", "focus TXTpwd1"}));
  w.lock_events->on_background_mouse_move({125, 45});
  EXPECT_EQ(w.take(), (Log{"show"}));  // keeps it in front, focus untouched
  w.lock_events->on_background_mouse_move({125, 45});
  EXPECT_EQ(w.take(), Log{});
}

TEST_F(Locking, TheCursorIsTakenAgainAtEveryShowing) {
  w.cursor = {1, 1};
  lock();
  attempt(kPassword);
  w.cursor = {7, 8};
  click(Control::CMDlock);
  w.take();
  w.lock_events->on_background_mouse_move({1, 1});
  EXPECT_EQ(w.take(), (Log{"show", "focus TXTpwd1"}));
  w.hide();
  w.take();
  w.lock_events->on_background_mouse_move({1, 1});  // same as the last real move
  EXPECT_EQ(w.take(), Log{});
}

enum class Gesture { Move, BackgroundClick, PictureClick, Key };
struct ForwardCase {
  const char* name;
  Gesture gesture;
  bool prompt_up;
  Log expected;
};
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

class BringPromptForward : public Locking, public testing::WithParamInterface<ForwardCase> {};

// The mouse focuses the box only when the prompt was hidden, so that a
// half-typed password keeps its caret; a key always puts the focus there.
TEST_P(BringPromptForward, ShowsThePromptAndFocusesTheBox) {
  click(Control::CMDlock);
  if (GetParam().prompt_up) w.lock_events->on_background_click();
  w.take();
  switch (GetParam().gesture) {
    case Gesture::Move:
      w.lock_events->on_background_mouse_move({999, 999});
      break;
    case Gesture::BackgroundClick:
      w.lock_events->on_background_click();
      break;
    case Gesture::PictureClick:
      w.lock_events->on_picture_click();
      break;
    case Gesture::Key:
      w.lock_events->on_key();
      break;
  }
  EXPECT_EQ(w.take(), GetParam().expected);
  EXPECT_TRUE(w.window_visible);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, BringPromptForward,
    testing::Values(
        ForwardCase{"move_hidden", Gesture::Move, false, {"show", "focus TXTpwd1"}},
        ForwardCase{"move_up", Gesture::Move, true, {"show"}},
        ForwardCase{
            "background_hidden", Gesture::BackgroundClick, false, {"show", "focus TXTpwd1"}},
        ForwardCase{"background_up", Gesture::BackgroundClick, true, {"show"}},
        ForwardCase{"picture_hidden", Gesture::PictureClick, false, {"show", "focus TXTpwd1"}},
        ForwardCase{"picture_up", Gesture::PictureClick, true, {"show"}},
        ForwardCase{"key_hidden", Gesture::Key, false, {"show", "focus TXTpwd1"}},
        ForwardCase{"key_up", Gesture::Key, true, {"show", "focus TXTpwd1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The keyboard in the prompt ----

TEST_F(Locking, EnterInThePasswordBoxPressesUnlock) {
  lock();
  w.texts[Control::TXTpwd1] = "wrong";
  w.take();
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(w.take(), (Log{msgbox(0, text::kInitialWrongPasswordMessage), "focus TXTpwd1",
                           "select_all TXTpwd1"}));
  EXPECT_EQ(form.state().failedAttempts, 1);

  w.texts[Control::TXTpwd1] = kPassword;
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(w.take(), concat({attempts_report(1)}, kUnlockSteps));
}

TEST_F(Locking, EnterDoesNothingInTheOtherBoxesNorWhenUnlocked) {
  w.texts[Control::TXTpwd1] = kPassword;
  for (Control box : {Control::TXTpwd1, Control::TXTpwd2, Control::TXTmessage}) form.on_enter(box);
  lock();
  attempt(kPassword);  // unlocked again
  w.texts[Control::TXTpwd1] = kPassword;
  w.take();
  form.on_enter(Control::TXTpwd1);
  lock();
  w.take();
  form.on_enter(Control::TXTmessage);
  EXPECT_EQ(w.take(), Log{});
  EXPECT_FALSE(form.state().failedAttempts);
  EXPECT_TRUE(form.lock_screen().exists());
}

// ---- The prompt stays within reach ----

TEST_F(Locking, APromptDraggedOffTheScreenComesBackWhenCalledAgain) {
  w.work = Rect{0, 0, 12000, 9000};
  lock();
  // Dragged by its caption up and to the right, almost out of sight.
  w.move(11000, -200);
  w.take();
  w.lock_events->on_background_mouse_move({5, 5});
  EXPECT_EQ(w.take(), (Log{"move " + num(12000 - w.width()) + " 0", "show"}));
  // Within reach: later moves leave it where it is.
  w.lock_events->on_background_mouse_move({6, 6});
  EXPECT_EQ(w.take(), (Log{"show"}));

  w.move(-3000, 8900);
  w.hide();
  w.take();
  w.lock_events->on_key();
  EXPECT_EQ(w.take(), (Log{"move 0 " + num(9000 - w.caption_height), "show", "focus TXTpwd1"}));
}

}  // namespace
}  // namespace holdrim::unit
