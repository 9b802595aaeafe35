#include "logic/texts.h"
#include "rig.h"

namespace holdrim::unit {
namespace {

class Options : public Rig {
 protected:
  void SetUp() override {
    start("pw");
    click(Control::CMDoptions);
    w.take();
  }
};

struct ToggleCase {
  double from, to;
};
class OptionsToggle : public Rig, public testing::WithParamInterface<ToggleCase> {};

TEST_P(OptionsToggle, ThreeThousandOrLessCountsAsCollapsed) {
  w.height_ = GetParam().from;
  click(Control::CMDoptions);
  EXPECT_EQ(w.take(), (Log{"set_height " + num(GetParam().to)}));
}
INSTANTIATE_TEST_SUITE_P(Heights, OptionsToggle,
                         testing::Values(ToggleCase{2190, 6375}, ToggleCase{3000, 6375},
                                         ToggleCase{3000.5, 2190}, ToggleCase{6375, 2190}));

TEST_F(Rig, OptionsTwiceReturnsToTheFirstHeight) {
  start();
  click(Control::CMDoptions);
  click(Control::CMDoptions);
  EXPECT_EQ(w.height(), 2190);
}

// ---- Change tracking ----

enum class Event { Click, KeyDown, MouseDown, Change };
struct TrackCase {
  const char* name;
  Event event;
  Control control;
  bool enables_apply;
};
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class ChangeTracking : public Options, public testing::WithParamInterface<TrackCase> {};

TEST_P(ChangeTracking, OnlyTheListedGesturesMarkUnappliedChanges) {
  const auto& c = GetParam();
  switch (c.event) {
    case Event::Click:
      click(c.control);
      break;
    case Event::KeyDown:
      form.on_key_down(c.control);
      break;
    case Event::MouseDown:
      form.on_mouse_down(c.control);
      break;
    case Event::Change:
      form.on_change(c.control);
      break;
  }
  EXPECT_EQ(w.enabled(Control::CMDapply), c.enables_apply);
  EXPECT_EQ(count("set_enabled CMDapply 1"), c.enables_apply ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, ChangeTracking,
    testing::Values(TrackCase{"chk_click", Event::Click, Control::CHKmessage, true},
                    TrackCase{"chk_keydown", Event::KeyDown, Control::CHKmessage, true},
                    TrackCase{"chk_mousedown", Event::MouseDown, Control::CHKmessage, true},
                    TrackCase{"message_change", Event::Change, Control::TXTmessage, true},
                    TrackCase{"color_click", Event::Click, Control::CMDcolor, true},
                    TrackCase{"swatch_click", Event::Click, Control::PICcolor, true},
                    TrackCase{"bitmap_click", Event::Click, Control::CMDbmp, true},
                    TrackCase{"slider_moved", Event::Change, Control::Slider1, true},
                    TrackCase{"logoff_option", Event::Click, Control::OPTlogoff, false},
                    TrackCase{"reboot_option", Event::Click, Control::OPTreboot, false},
                    TrackCase{"none_option", Event::Click, Control::OPTnone, false},
                    TrackCase{"password_change", Event::Change, Control::TXTpwd1, false},
                    TrackCase{"message_keydown", Event::KeyDown, Control::TXTmessage, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, ControlsWithoutHandlersDoNothing) {
  for (Control c : {Control::IMGspider, Control::LBLtitle, Control::IMGLogo, Control::LBLpwd1,
                    Control::TXTpwd1, Control::TXTpwd2, Control::LBLme, Control::FRAmessage,
                    Control::TXTmessage, Control::FRAbg, Control::LBLgfx, Control::FRAsystem,
                    Control::LBLtime, Control::Slider1, Control::FRActrl, Control::LBLd}) {
    click(c);
    form.on_key_down(c);
    form.on_mouse_down(c);
  }
  form.on_change(Control::TXTpwd2);
  EXPECT_EQ(w.take(), Log{});
}

TEST_F(Options, SliderWritesTheMinutesIntoBothCaptions) {
  EXPECT_EQ(w.text(Control::OPTlogoff), "Logoff after ? minutes.");
  move_slider(59);
  EXPECT_EQ(w.take(),
            (Log{"set_text OPTlogoff Logoff after 59 minutes.",
                 "set_text OPTreboot Reboot after 59 minutes.", "set_enabled CMDapply 1"}));
  move_slider(1);
  EXPECT_EQ(w.text(Control::OPTreboot), "Reboot after 1 minutes.");
}

TEST_F(Options, OptionButtonsSwitchTheSliderOnly) {
  select(Control::OPTlogoff);
  select(Control::OPTnone);
  select(Control::OPTreboot);
  EXPECT_EQ(w.take(),
            (Log{"set_enabled Slider1 1", "set_enabled Slider1 0", "set_enabled Slider1 1"}));
}

// ---- Colour and bitmap ----

class ColourGesture : public Options, public testing::WithParamInterface<Control> {};

TEST_P(ColourGesture, MarksChangeAsksAndPaintsTheSwatch) {
  w.chosen_color = 0x0000FF00;
  click(GetParam());
  EXPECT_EQ(w.take(), (Log{"set_enabled CMDapply 1", "chooser.color", "swatch 0x0000FF00"}));
}
INSTANTIATE_TEST_SUITE_P(ColourOrSwatch, ColourGesture,
                         testing::Values(Control::CMDcolor, Control::PICcolor));

TEST_F(Options, BitmapOnlyAsksForTheFile) {
  w.chosen_file = "a.bmp";
  click(Control::CMDbmp);
  EXPECT_EQ(w.take(), (Log{"set_enabled CMDapply 1", "chooser.open"}));
  EXPECT_FALSE(form.lock_screen().exists());
}

// ---- Apply, Ok, Cancel ----

TEST_F(Options, ApplyStoresLoadsColoursAndArmsInThatOrder) {
  w.texts[Control::TXTmessage] = "Stay out.";
  w.chosen_file = "C:\\lock.bmp";
  w.chosen_color = 0x00123456;
  select(Control::OPTlogoff);
  move_slider(5);
  w.take();
  click(Control::CMDapply);
  EXPECT_EQ(w.take(), (Log{"lock.create", "keys on", "lock.load C:\\lock.bmp", "swatch 0x00123456",
                           "lock.picture_background 0x00123456", "lock.background 0x00123456",
                           "set_enabled CMDapply 0"}));
  EXPECT_EQ(form.state().wrongPasswordMessage, "Stay out.");
  EXPECT_EQ(form.state().countdown, 300);
  EXPECT_FALSE(w.timer_running);  // armed only
  EXPECT_EQ(w.height(), 6375);
  EXPECT_EQ(w.lock()->picture, "C:\\lock.bmp");
}

TEST_F(Options, OkDoesWhatApplyDoesThenStartsTheTimerAndFolds) {
  w.chosen_file = "C:\\lock.bmp";
  w.chosen_color = 0x00123456;
  select(Control::OPTlogoff);
  move_slider(5);
  w.take();
  click(Control::CMDok);
  EXPECT_EQ(w.take(), (Log{"lock.create", "keys on", "lock.load C:\\lock.bmp", "swatch 0x00123456",
                           "lock.picture_background 0x00123456", "lock.background 0x00123456",
                           "timer.start 1000", "set_enabled CMDapply 0", "set_height 2190"}));
  EXPECT_EQ(form.state().countdown, 300);
  EXPECT_FALSE(w.lock()->shown);
}

TEST_F(Options, ApplyWithoutChoicesPaintsEverythingBlack) {
  click(Control::CMDapply);
  EXPECT_EQ(w.take(), (Log{"swatch 0x00000000", "lock.create", "keys on",
                           "lock.picture_background 0x00000000", "lock.background 0x00000000",
                           "timer.stop", "set_enabled CMDapply 0"}));
}

class NoneSelected : public Options, public testing::WithParamInterface<Control> {};

TEST_P(NoneSelected, StopsTheTimerAndLeavesTheCountdown) {
  select(Control::OPTreboot);
  move_slider(2);
  click(Control::CMDok);
  ticks(10);
  select(Control::OPTnone);
  click(GetParam());
  EXPECT_FALSE(w.timer_running);
  EXPECT_EQ(form.state().countdown, 110);
}
INSTANTIATE_TEST_SUITE_P(ApplyOrOk, NoneSelected,
                         testing::Values(Control::CMDapply, Control::CMDok));

struct MessageCase {
  const char* name;
  Control button;
  bool checked;
  const char* typed;
  const char* stored;
  bool complains;  // the empty-text message
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageStoring : public Options, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageStoring, ApplyHonoursTheCheckBoxOkTakesTheTextAlways) {
  const auto& c = GetParam();
  w.set_checked(Control::CHKmessage, c.checked);
  w.texts[Control::TXTmessage] = c.typed;
  click(c.button);
  EXPECT_EQ(form.state().wrongPasswordMessage, c.stored);
  EXPECT_EQ(count(msgbox(16, text::kMessageTextEmpty)), c.complains ? 1 : 0);
  if (c.complains) {
    EXPECT_EQ(w.log.at(0), msgbox(16, text::kMessageTextEmpty));  // before anything else
  }
}

const char* const kInitial =
    "Password Incorrect, This Action has been recorder and it will be reported to this computers "
    "Owner.";

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageStoring,
    testing::Values(
        MessageCase{"apply_checked_text", Control::CMDapply, true, "New.", "New.", false},
        MessageCase{"apply_unchecked_text", Control::CMDapply, false, "New.", kInitial, false},
        MessageCase{"apply_checked_empty", Control::CMDapply, true, "", kInitial, true},
        MessageCase{"apply_unchecked_empty", Control::CMDapply, false, "", kInitial, false},
        MessageCase{"ok_checked_text", Control::CMDok, true, "New.", "New.", false},
        MessageCase{"ok_unchecked_text", Control::CMDok, false, "New.", "New.", false},
        MessageCase{"ok_checked_empty", Control::CMDok, true, "", "", true},
        MessageCase{"ok_unchecked_empty", Control::CMDok, false, "", "", false},
        MessageCase{"spaces_are_text", Control::CMDapply, true, "  ", "  ", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, CancelBlacksTheSwatchOnlyAndOkBringsTheColourBack) {
  w.chosen_color = 0x000000FF;
  click(Control::CMDcolor);
  w.texts[Control::TXTmessage] = "Typed, not applied.";
  w.take();
  click(Control::CMDcancel);
  EXPECT_EQ(w.take(), (Log{"swatch 0x00000000", "set_enabled CMDapply 0", "set_height 2190"}));
  EXPECT_EQ(form.state().wrongPasswordMessage, kInitial);
  EXPECT_FALSE(form.lock_screen().exists());

  click(Control::CMDoptions);
  click(Control::CMDok);
  EXPECT_EQ(w.swatch, 0x000000FFu);
  EXPECT_EQ(w.lock()->background, 0x000000FFu);
  EXPECT_EQ(w.lock()->picture_background, 0x000000FFu);
}

TEST_F(Options, PictureThatWillNotLoadIsReportedAndTheRestStillRuns) {
  w.chosen_file = "good.bmp";
  click(Control::CMDapply);
  w.chosen_file = "notes.txt";
  w.unreadable_files.insert("notes.txt");
  w.chosen_color = 0x00AABBCC;
  w.texts[Control::TXTmessage] = "Later text.";
  w.take();
  click(Control::CMDok);
  EXPECT_EQ(w.take(),
            (Log{"lock.load notes.txt", msgbox(16, text::kPictureLoadFailed), "swatch 0x00AABBCC",
                 "lock.picture_background 0x00AABBCC", "lock.background 0x00AABBCC", "timer.stop",
                 "set_enabled CMDapply 0", "set_height 2190"}));
  EXPECT_EQ(w.lock()->picture, "good.bmp");
  EXPECT_EQ(form.state().wrongPasswordMessage, "Later text.");
}

TEST_F(Options, EveryApplyReloadsThePicture) {
  w.chosen_file = "a.bmp";
  click(Control::CMDapply);
  click(Control::CMDapply);
  EXPECT_EQ(count("lock.load a.bmp"), 2);
  EXPECT_EQ(count("lock.create"), 1);
}

}  // namespace
}  // namespace holdrim::unit
