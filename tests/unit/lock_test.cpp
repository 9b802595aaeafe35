#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "Pass word";

Box attempts_report(int n) {
  return {
      std::string(text::kAttemptsBefore) + std::to_string(n) + std::string(text::kAttemptsAfter),
      style::kInformation};
}
const Box kNoAttemptsReport{text::kNoAttempts, style::kStop};

class Locking : public Rig {
 protected:
  void SetUp() override { start(kPassword); }
  // Lock, then the mouse brings the prompt up.
  void lock() {
    click(Control::CMDlock);
    w.lock_events->on_background_click();
  }

  // FRMmain as the password prompt, the lock screen shown, everything held.
  void expect_locked() {
    EXPECT_TRUE(w.timer_running);
    EXPECT_EQ(w.timer_interval, 1000);
    EXPECT_TRUE(w.shown(Control::CMDunlocksys));
    EXPECT_FALSE(w.shown(Control::CMDlock));
    EXPECT_EQ(w.height(), 2190);
    for (Control c : {Control::CMDexit, Control::CMDtest, Control::CMDset, Control::CMDoptions})
      EXPECT_FALSE(w.enabled(c)) << control_name(c);
    EXPECT_FALSE(w.shown(Control::TXTpwd2));
    EXPECT_FALSE(w.shown(Control::LBLpwd2));
    EXPECT_EQ(w.text(Control::LBLpwd1), text::kEnterPasswordLabel);
    EXPECT_TRUE(w.on_top);
    ASSERT_NE(w.lock(), nullptr);
    EXPECT_TRUE(w.lock()->shown);
    EXPECT_TRUE(form.lock_screen().shown());
    EXPECT_TRUE(w.keys_suppressed);
    EXPECT_TRUE(w.task_keys_held);
    EXPECT_TRUE(w.lock_shown);
  }

  // FRMmain as before the Lock, shown, nothing held; the password kept.
  void expect_unlocked(bool set_enabled = false) {
    EXPECT_FALSE(w.timer_running);
    EXPECT_EQ(w.timer_interval, 0);
    EXPECT_TRUE(w.shown(Control::CMDlock));
    EXPECT_TRUE(w.enabled(Control::CMDlock));
    EXPECT_FALSE(w.shown(Control::CMDunlocksys));
    for (Control c : {Control::CMDexit, Control::CMDtest, Control::CMDoptions})
      EXPECT_TRUE(w.enabled(c)) << control_name(c);
    EXPECT_EQ(w.enabled(Control::CMDset), set_enabled);
    EXPECT_TRUE(w.shown(Control::TXTpwd2));
    EXPECT_TRUE(w.shown(Control::LBLpwd2));
    EXPECT_EQ(w.text(Control::TXTpwd1), "");
    EXPECT_EQ(w.text(Control::LBLpwd1), text::kNewPasswordLabel);
    EXPECT_EQ(w.height(), 2190);
    EXPECT_FALSE(w.on_top);
    EXPECT_TRUE(w.window_visible);
    EXPECT_EQ(w.lock(), nullptr);
    EXPECT_FALSE(form.lock_screen().exists());
    EXPECT_FALSE(w.keys_suppressed);
    EXPECT_FALSE(w.task_keys_held);
    EXPECT_FALSE(w.lock_shown);
    EXPECT_TRUE(opens(kPassword));
  }
};

TEST_F(Locking, LockReshapesTheWindowShowsTheLockScreenAndHidesTheWindow) {
  click(Control::CMDlock);
  expect_locked();
  EXPECT_EQ(w.lock_screens.size(), 1u);
  EXPECT_FALSE(w.window_visible);
}

// The steps of Lock whose order the lock relies on.
TEST_F(Locking, LockSwitchesAndShowsInTheOrderTheLockNeeds) {
  click(Control::CMDlock);
  // The cover comes before anything else: the desktop is hidden at once.
  ASSERT_FALSE(w.log.empty());
  EXPECT_EQ(w.log.front(), "lock.create");
  // Creating the lock screen is what switches Ctrl+Alt+Del off.
  EXPECT_TRUE(before("lock.create", "keys on"));
  // The hook holds the keys once the cover is there.
  EXPECT_TRUE(before("lock.show", "hook on"));
  // The window goes only once the cover is up (the activation passes to the
  // cover, not to another program), and is reshaped into the prompt only once
  // it is hidden: neither the change nor the topmost window shows above the
  // cover.
  EXPECT_TRUE(before("lock.show", "hide"));
  for (const char* reshaping : {"set_height 2190", "set_visible CMDunlocksys 1", "on_top 1"})
    EXPECT_TRUE(before("hide", reshaping)) << reshaping;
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
  EXPECT_EQ(w.boxes, Boxes{kNoAttemptsReport});
  // The report comes while still locked, before any other step of Unlock
  // (the watchdog, told that the lock is over, is none of them).
  const auto first = std::find_if(w.log.begin(), w.log.end(),
                                  [](const std::string& l) { return !l.starts_with("watchdog."); });
  ASSERT_NE(first, w.log.end());
  EXPECT_EQ(*first, msgbox(kNoAttemptsReport.style, kNoAttemptsReport.text));
  expect_unlocked();
}

TEST_F(Locking, WrongPasswordsAreCountedAndTheTotalIsNeverReset) {
  lock();
  for (const char* typed : {"pass word", "Pass word ", "Pass  word"}) {
    w.boxes.clear();
    w.focused.reset();
    w.all_selected.reset();
    attempt(typed);
    EXPECT_EQ(w.boxes, (Boxes{{text::kInitialWrongPasswordMessage, style::kOk}})) << typed;
    // The text is left for the user to correct, selected so that typing
    // replaces it, in the box that has the focus again.
    EXPECT_EQ(w.text(Control::TXTpwd1), typed);
    EXPECT_EQ(w.focused, Control::TXTpwd1);
    EXPECT_EQ(w.all_selected, Control::TXTpwd1);
    expect_locked();
  }
  EXPECT_EQ(form.state().failedAttempts, 3);
  w.boxes.clear();
  attempt(kPassword);
  EXPECT_EQ(w.boxes, Boxes{attempts_report(3)});
  expect_unlocked();

  lock();
  attempt("");
  w.boxes.clear();
  attempt(kPassword);
  EXPECT_EQ(w.boxes, Boxes{attempts_report(4)});
}

TEST_F(Locking, TheCountSaturatesAtTheLargestShortValue) {
  lock();
  for (int i = 0; i < 32767 + 5; ++i) {
    attempt("wrong");
    w.now_ms += 30'000;  // past each wrong guess's wait
    w.log.clear();
    w.boxes.clear();
  }
  EXPECT_EQ(form.state().failedAttempts, 32767);
  attempt(kPassword);
  EXPECT_EQ(w.boxes, Boxes{attempts_report(32767)});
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
    press(Control::CMDok);
  }
  w.set_checked(Control::CHKmessage, c.checked_at_attempt);
  lock();
  w.boxes.clear();
  attempt("wrong");
  EXPECT_EQ(w.boxes, (Boxes{{c.shown, style::kOk}}));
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
  press(Control::CMDapply);
  ASSERT_EQ(w.lock_screens.size(), 1u);
  EXPECT_EQ(w.lock_screens[0]->picture, "C:\\pic.bmp");
  lock();
  attempt(kPassword);
  EXPECT_FALSE(w.lock_screens[0]->alive);

  click(Control::CMDlock);
  expect_locked();
  ASSERT_EQ(w.lock_screens.size(), 2u);
  EXPECT_EQ(w.lock()->background, kNotSet);
  EXPECT_EQ(w.lock()->picture_background, kNotSet);
  EXPECT_EQ(w.lock()->picture, "");
}

TEST_F(Locking, ApplyCreatesTheLockScreenHiddenAndLockOnlyShowsIt) {
  press(Control::CMDapply);
  ASSERT_EQ(w.lock_screens.size(), 1u);
  EXPECT_FALSE(w.lock()->shown);
  EXPECT_TRUE(w.keys_suppressed);
  EXPECT_TRUE(before("lock.create", "keys on"));
  click(Control::CMDlock);
  EXPECT_EQ(w.lock_screens.size(), 1u);
  expect_locked();
  w.lock_events->on_background_click();
  attempt(kPassword);
  expect_unlocked();
}

TEST_F(Locking, EnableAfterApplyLeavesTheLockScreenUnsuppressed) {
  press(Control::CMDapply);
  press(Control::CMDe);
  click(Control::CMDlock);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_FALSE(w.keys_suppressed);
  EXPECT_TRUE(w.task_keys_held);
  w.lock_events->on_background_click();
  attempt(kPassword);
  expect_unlocked();
}

TEST_F(Locking, AboutStaysUsableWhileLocked) {
  lock();
  click(Control::CMDabout);
  EXPECT_EQ(w.boxes, (Boxes{{text::kAbout, style::kOk}}));
  expect_locked();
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
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(w.focused, Control::TXTpwd1);
  // Tabbed on to Unlock: a move keeps the prompt in front, the focus where
  // it is.
  w.focused = Control::CMDunlocksys;
  const int shows = w.shows;
  w.lock_events->on_background_mouse_move({125, 45});
  EXPECT_EQ(w.shows, shows + 1);
  EXPECT_EQ(w.focused, Control::CMDunlocksys);
  w.take();
  w.lock_events->on_background_mouse_move({125, 45});
  EXPECT_EQ(w.take(), Log{});
}

TEST_F(Locking, TheCursorIsTakenAgainAtEveryShowing) {
  w.cursor = {1, 1};
  lock();
  attempt(kPassword);
  w.cursor = {7, 8};
  click(Control::CMDlock);
  w.lock_events->on_background_mouse_move({1, 1});
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(w.focused, Control::TXTpwd1);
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
  bool focuses_box;  // the focus goes to TXTpwd1 from wherever it was
};
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

class BringPromptForward : public Locking, public testing::WithParamInterface<ForwardCase> {};

// The mouse focuses the box only when the prompt was hidden, so that a
// half-typed password keeps its caret; a key always puts the focus there.
TEST_P(BringPromptForward, ShowsThePromptAndFocusesTheBox) {
  click(Control::CMDlock);
  if (GetParam().prompt_up) w.lock_events->on_background_click();
  w.focused = Control::CMDunlocksys;  // tabbed on to Unlock, or never in the box
  const int shows = w.shows;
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
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(w.shows, shows + 1);  // in front, whether it was up or not
  EXPECT_EQ(w.focused, GetParam().focuses_box ? Control::TXTpwd1 : Control::CMDunlocksys);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, BringPromptForward,
    testing::Values(ForwardCase{"move_hidden", Gesture::Move, false, true},
                    ForwardCase{"move_up", Gesture::Move, true, false},
                    ForwardCase{"background_hidden", Gesture::BackgroundClick, false, true},
                    ForwardCase{"background_up", Gesture::BackgroundClick, true, false},
                    ForwardCase{"picture_hidden", Gesture::PictureClick, false, true},
                    ForwardCase{"picture_up", Gesture::PictureClick, true, false},
                    ForwardCase{"key_hidden", Gesture::Key, false, true},
                    ForwardCase{"key_up", Gesture::Key, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The keyboard in the prompt ----

TEST_F(Locking, EnterInThePasswordBoxPressesUnlock) {
  lock();
  w.texts[Control::TXTpwd1] = "wrong";
  w.focused.reset();
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(w.boxes, (Boxes{{text::kInitialWrongPasswordMessage, style::kOk}}));
  EXPECT_EQ(w.focused, Control::TXTpwd1);
  EXPECT_EQ(w.all_selected, Control::TXTpwd1);
  EXPECT_EQ(form.state().failedAttempts, 1);

  w.texts[Control::TXTpwd1] = kPassword;
  w.boxes.clear();
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(w.boxes, Boxes{attempts_report(1)});
  expect_unlocked();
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
  w.lock_events->on_background_mouse_move({5, 5});
  EXPECT_EQ(w.left_, 12000 - w.width());
  EXPECT_EQ(w.top_, 0);
  EXPECT_TRUE(w.window_visible);
  // Within reach: later moves leave it where it is.
  w.lock_events->on_background_mouse_move({6, 6});
  EXPECT_EQ(w.left_, 12000 - w.width());
  EXPECT_EQ(w.top_, 0);

  w.move(-3000, 8900);
  w.hide();
  w.focused.reset();
  w.lock_events->on_key();
  EXPECT_EQ(w.left_, 0);
  EXPECT_EQ(w.top_, 9000 - w.caption_height);
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(w.focused, Control::TXTpwd1);
}

}  // namespace
}  // namespace holdrim::unit
