// Only what a person can reach acts. Another program can enable, show and
// click any control of FRMmain; the handlers go by what the logic knows:
// locked or not, the options panel open or folded, a password set, a passing
// Test, unapplied changes.
#include <set>

#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "pw";

enum class Where { Open, Folded, Locked };
const char* name(Where where) {
  switch (where) {
    case Where::Open:
      return "open";
    case Where::Folded:
      return "folded";
    case Where::Locked:
      return "locked";
  }
  return "";
}

using C = Control;
// What acts in each state, with nothing tested, changed or applied since the
// start (a command-line password set). The rest, whatever its window says,
// does nothing: CMDset has had no passing Test, CMDapply no change, Slider1
// no option that enables it.
const std::set<Control> kUpperUnlocked = {C::CMDtest, C::CMDlock, C::CMDoptions, C::CMDabout,
                                          C::CMDexit};
const std::set<Control> kLowerOpen = {
    C::CHKmessage, C::TXTmessage, C::CMDcolor,  C::PICcolor, C::CMDbmp, C::OPTlogoff, C::OPTreboot,
    C::OPTnone,    C::CMDlogoff,  C::CMDreboot, C::CMDd,     C::CMDe,   C::CMDok,     C::CMDcancel};
const std::set<Control> kLocked = {C::CMDunlocksys, C::TXTpwd1, C::CMDabout};

bool acts(Where where, Control c) {
  if (where == Where::Locked) return kLocked.count(c) != 0;
  return kUpperUnlocked.count(c) != 0 || (where == Where::Open && kLowerOpen.count(c) != 0);
}

class Reach : public testing::TestWithParam<Where> {};

TEST_P(Reach, EveryControlActsOnlyWhereAPersonCouldReachIt) {
  for (int i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    // A program of its own for each control: one click must not change what
    // the next one meets.
    FakeWorld world;
    MainForm program{world, world, world, world, world, world, world, world, world};
    world.command_tail = kPassword;
    world.answers.push_back(kAnswerYes);
    program.on_load();
    world.window_visible = true;
    if (GetParam() == Where::Open) program.on_click(Control::CMDoptions);
    if (GetParam() == Where::Locked) {
      program.on_click(Control::CMDlock);
      world.lock_events->on_background_click();
    }
    world.disabled.clear();
    world.hidden.clear();
    world.take();
    world.boxes.clear();
    program.on_click(c);
    program.on_key_down(c);
    program.on_mouse_down(c);
    program.on_change(c);
    program.on_enter(c);

    const bool acted = !world.log.empty() || !world.boxes.empty();
    EXPECT_EQ(acted, acts(GetParam(), c)) << control_name(c) << " " << name(GetParam());
    if (acts(GetParam(), c)) continue;
    EXPECT_FALSE(world.ended) << control_name(c);
    EXPECT_TRUE(program.state().password.matches(world, SecretText(kPassword).bytes()))
        << control_name(c);
    EXPECT_EQ(program.lock_screen().shown(), GetParam() == Where::Locked) << control_name(c);
  }
}

INSTANTIATE_TEST_SUITE_P(States, Reach, testing::Values(Where::Open, Where::Folded, Where::Locked),
                         [](const auto& info) { return std::string(name(info.param)); });

// The controls whose enabled state the handlers change act only once the
// logic itself enabled them, and not after it disabled them again.
class OwnRecord : public Rig {
 protected:
  void SetUp() override {
    start(kPassword);
    click(Control::CMDoptions);
  }
  // Every event the control's window can report, as another program would
  // cause them after it enabled and showed every control.
  void hit(Control c) {
    w.disabled.clear();
    w.hidden.clear();
    click(c);
    form.on_key_down(c);
    form.on_mouse_down(c);
    form.on_change(c);
  }
};

TEST_F(OwnRecord, SetApplyAndTheSliderFollowTheLogicsOwnRecord) {
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "new";
  hit(Control::CMDset);
  EXPECT_TRUE(opens(kPassword));  // no passing Test yet
  click(Control::CMDtest);
  hit(Control::CMDset);
  EXPECT_TRUE(opens("new"));
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "newer";
  hit(Control::CMDset);  // a passing Set disabled it again
  EXPECT_TRUE(opens("new"));

  w.texts[Control::TXTmessage] = "Go away.";
  w.take();
  hit(Control::CMDapply);
  EXPECT_EQ(w.take(), Log{});
  form.on_change(Control::TXTmessage);
  hit(Control::CMDapply);
  EXPECT_EQ(form.state().wrongPasswordMessage, "Go away.");

  w.slider = 7;
  hit(Control::Slider1);
  EXPECT_EQ(w.text(Control::OPTlogoff), "Logoff after ? minutes.");
  click(Control::OPTreboot);
  hit(Control::Slider1);
  EXPECT_EQ(w.text(Control::OPTlogoff), "Logoff after 7 minutes.");
  click(Control::OPTnone);
  w.slider = 9;
  hit(Control::Slider1);
  EXPECT_EQ(w.text(Control::OPTlogoff), "Logoff after 7 minutes.");
}

}  // namespace
}  // namespace holdrim::unit
