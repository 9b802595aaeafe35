#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

class Actions : public Rig {
 protected:
  void SetUp() override {
    start("pw");
    click(Control::CMDoptions);
    // Drops what starting and opening the options logged, so a test's log holds its own actions
    // only.
    w.take();
  }
};

struct ConfirmCase {
  const char* name;
  Control button;
  std::string_view question;
  std::string_view title;
  const char* request;
};

// Nothing left switched when the process ends.
const Switches kNothingSwitched;
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface and not TestWithParam, since the fixture already derives from testing::Test
// and a second such base would be ambiguous.
class Confirmed : public Actions, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirmed, NoLeavesEverythingAsItWas) {
  // 7 is the message box answer No.
  w.answers.push_back(7);
  click(GetParam().button);
  EXPECT_EQ(w.boxes, (Boxes{{GetParam().question, style::kYesNoStopDefaultNo, GetParam().title}}));
  EXPECT_TRUE(w.session_requests.empty());
  EXPECT_FALSE(w.ended);
  EXPECT_EQ(w.height(), 6375);
}

// The request only: the program goes on as it was until the session really
// ends, which another program may refuse.
TEST_P(Confirmed, YesRequestsAndTheProgramEndsOnlyWithTheSession) {
  w.answers.push_back(kAnswerYes);
  click(GetParam().button);
  EXPECT_EQ(w.boxes, (Boxes{{GetParam().question, style::kYesNoStopDefaultNo, GetParam().title}}));
  EXPECT_EQ(w.session_requests, (Log{GetParam().request}));
  EXPECT_FALSE(w.ended);
  EXPECT_TRUE(w.window_visible);

  // Empties the log, so the next take shows that a refused end does nothing at all.
  w.take();
  form.on_end_session(false);  // refused
  EXPECT_EQ(w.take(), Log{});
  form.on_end_session(true);
  EXPECT_TRUE(w.ended);
}

TEST_P(Confirmed, TheSessionsEndAfterDisableReleasesTheKeysBeforeEnding) {
  press(Control::CMDd);
  w.answers.push_back(kAnswerYes);
  click(GetParam().button);
  form.on_end_session(false);
  EXPECT_TRUE(w.keys_suppressed);
  EXPECT_TRUE(w.task_keys_held);
  form.on_end_session(true);
  // The copy is made inside end_now, so keys released only after the end would still show here as
  // suppressed and held.
  EXPECT_EQ(w.at_end, kNothingSwitched);
}

// The last field has to match the string the fake records for the request. The name becomes part
// of the test's name, where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Confirmed,
    testing::Values(ConfirmCase{"logoff", Control::CMDlogoff,
                                "Are you sure that you want to Logoff Windows?",
                                "Logoff Windows Confirmation.", "log_off"},
                    ConfirmCase{"reboot", Control::CMDreboot,
                                "Are you sure that you want to Reboot your System?",
                                "Reboot your System Confirmation.", "reboot"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Actions, DisableTwiceThenEnableOnceLeavesItOff) {
  press(Control::CMDd);
  press(Control::CMDd);
  EXPECT_TRUE(w.keys_suppressed);
  EXPECT_TRUE(w.task_keys_held);
  // Disabling is a state and not a count: after two presses of CMDd a single CMDe turns both
  // switches off.
  press(Control::CMDe);
  EXPECT_FALSE(w.keys_suppressed);
  EXPECT_FALSE(w.task_keys_held);
  EXPECT_TRUE(w.boxes.empty());  // nothing is shown
}

struct ExitCase {
  const char* name;
  std::vector<Control> before;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class Exit : public Actions, public testing::WithParamInterface<ExitCase> {};

// Whatever was switched, the program never ends with Ctrl+Alt+Del disabled.
TEST_P(Exit, LeavesCtrlAltDelWorking) {
  for (Control c : GetParam().before) press(c);
  click(Control::CMDexit);
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(w.at_end, kNothingSwitched);
}

// The comparison covers lock_screen_alive too, so after CMDapply it is not enough to release the
// keys: a lock screen still alive at end_now fails the case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exit,
    testing::Values(ExitCase{"nothing_switched", {}}, ExitCase{"after_disable", {Control::CMDd}},
                    ExitCase{"after_disable_enable", {Control::CMDd, Control::CMDe}},
                    ExitCase{"hidden_lock_screen", {Control::CMDapply}},
                    ExitCase{"hidden_lock_screen_enabled", {Control::CMDapply, Control::CMDe}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever was switched was switched back by the Unlock; Exit has nothing left
// to undo.
TEST_F(Actions, ExitAfterAnUnlockHasNothingLeftToSwitch) {
  press(Control::CMDapply);
  click(Control::CMDlock);
  attempt("pw");
  w.take();
  click(Control::CMDexit);
  EXPECT_EQ(w.at_end, kNothingSwitched);
  // A second "keys off" or "hook off" from Exit would appear in this log before the end.
  EXPECT_EQ(w.take(), (Log{"end_now"}));
}

// About and FRMmain's heading show the version the build gives the version
// resource and the release package.
TEST_F(Actions, AboutShowsTheVersionOfTheBuildAndTheAuthor) {
  click(Control::CMDabout);
  EXPECT_EQ(w.boxes,
            (Boxes{{"Holdrim " HOLDRIM2_SHOWN_VERSION " (beta).\r\nBy Pellowan.", style::kOk}}));
  EXPECT_EQ(w.text(Control::LBLtitle), "Holdrim " HOLDRIM2_SHOWN_VERSION " (beta).");
}

}  // namespace
}  // namespace holdrim::unit
