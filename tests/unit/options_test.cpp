#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

class Options : public Rig {
 protected:
  void SetUp() override {
    // The panel opens here, so tests begin at height 6375. Taking the log last leaves it empty,
    // and what a test finds there comes from its own steps.
    start("pw");
    click(Control::CMDoptions);
    w.take();
  }
  // A picture, a colour and a log-off in five minutes chosen, not applied.
  void choose_and_arm() {
    // File and colour are set as if the choosers had already been closed; neither chooser is
    // opened.
    w.chosen_file = "C:\\lock.bmp";
    w.chosen_color = 0x00123456;
    // Selecting the option comes before the slider, because only OPTlogoff and OPTreboot enable
    // Slider1.
    select(Control::OPTlogoff);
    move_slider(5);
  }
  // What Apply and Ok both do with those choices: the picture in the lock
  // screen (created hidden for it), everything in the colour, the countdown
  // armed.
  void expect_applied() {
    // A failed ASSERT leaves only this helper, and the calling test goes on. It guards the
    // dereferences below, not those in the caller.
    ASSERT_NE(w.lock(), nullptr);
    EXPECT_FALSE(w.lock()->shown);
    EXPECT_TRUE(w.keys_suppressed);  // the lock screen's creation switches it on
    EXPECT_EQ(w.lock()->picture, "C:\\lock.bmp");
    EXPECT_EQ(w.swatch, 0x00123456u);
    EXPECT_EQ(w.lock()->picture_background, 0x00123456u);
    EXPECT_EQ(w.lock()->background, 0x00123456u);
    // The slider counts minutes and the countdown seconds: 5 * 60 = 300.
    EXPECT_EQ(form.state().countdown, 300);
    EXPECT_FALSE(w.enabled(Control::CMDapply));
    // Neither the empty-text complaint nor the picture failure was shown.
    EXPECT_TRUE(w.boxes.empty());
  }
};

// Heights before and after one click on CMDoptions.
struct ToggleCase {
  double from, to;
};
class OptionsToggle : public Rig, public testing::WithParamInterface<ToggleCase> {};

TEST_P(OptionsToggle, ThreeThousandOrLessCountsAsCollapsed) {
  // Written straight into the fake window, so the toggle has nothing but the current height to
  // decide by.
  w.height_ = GetParam().from;
  click(Control::CMDoptions);
  EXPECT_EQ(w.height(), GetParam().to);
}
// 3000 is the last height that opens the panel to 6375. Heights are doubles, and 3000.5 must fold
// to 2190, so the comparison may not cut the fraction off first.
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
  // The generator at the end of the table makes this part of the test's name, so it must be unique
  // and hold only letters, digits and underscores.
  const char* name;
  Event event;
  Control control;
  // The state of CMDapply after this one event. The button is disabled beforehand, so false means
  // the event left it alone.
  bool enables_apply;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.name; }

class ChangeTracking : public Options, public testing::WithParamInterface<TrackCase> {};

TEST_P(ChangeTracking, OnlyTheListedGesturesMarkUnappliedChanges) {
  const auto& c = GetParam();
  // This extra gesture does not spoil the result: selecting an option never enables CMDapply by
  // itself, as the option rows below show.
  if (c.control == Control::Slider1) select(Control::OPTlogoff);  // the slider is enabled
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
}

// The gesture matters as much as the control: CHKmessage counts on click, key down and mouse down,
// but TXTmessage only on change, so a key that alters no text marks nothing.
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

// TXTmessage and Slider1 belong in this list because they answer to change events, not to the
// three sent here. An empty log means that no event led to a recorded call on the window.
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

std::string logoff_caption(const char* minutes) {
  // The caption parts are string views, which have no operator+ with a C string, hence the
  // conversions.
  return std::string(text::kLogoffAfterBefore) + minutes + std::string(text::kMinutesAfter);
}
std::string reboot_caption(const char* minutes) {
  return std::string(text::kRebootAfterBefore) + minutes + std::string(text::kMinutesAfter);
}

// Both captions follow the slider although only OPTreboot is selected. The wording is the same for
// 1 as for 59, with no singular form.
TEST_F(Options, SliderWritesTheMinutesIntoBothCaptions) {
  select(Control::OPTreboot);  // the slider is enabled
  move_slider(59);
  EXPECT_EQ(w.text(Control::OPTlogoff), logoff_caption("59"));
  EXPECT_EQ(w.text(Control::OPTreboot), reboot_caption("59"));
  move_slider(1);
  EXPECT_EQ(w.text(Control::OPTlogoff), logoff_caption("1"));
  EXPECT_EQ(w.text(Control::OPTreboot), reboot_caption("1"));
  EXPECT_EQ(form.state().countdown, 0);  // armed only by Apply or Ok
}

// OPTnone sits between the two timed options so that each selection has to change the slider's
// state. Selecting alone arms nothing, starts no timer and leaves CMDapply disabled.
TEST_F(Options, OptionButtonsSwitchTheSliderOnly) {
  select(Control::OPTlogoff);
  EXPECT_TRUE(w.enabled(Control::Slider1));
  select(Control::OPTnone);
  EXPECT_FALSE(w.enabled(Control::Slider1));
  select(Control::OPTreboot);
  EXPECT_TRUE(w.enabled(Control::Slider1));
  EXPECT_FALSE(w.enabled(Control::CMDapply));
  EXPECT_EQ(form.state().countdown, 0);
  EXPECT_FALSE(w.timer_running);
}

// ---- Colour and bitmap ----

class ColourGesture : public Options, public testing::WithParamInterface<Control> {};

// The swatch shows the colour picked in the chooser just closed.
TEST_P(ColourGesture, MarksChangeAsksAndPaintsTheSwatch) {
  // The old and the new colour differ on purpose: a swatch painted before the chooser returned
  // would show 0x000000FF and fail below.
  w.chosen_color = 0x000000FF;  // picked the time before
  w.color_to_pick = 0x0000FF00;
  click(GetParam());
  EXPECT_TRUE(w.enabled(Control::CMDapply));
  EXPECT_EQ(w.color_chooser_shows, 1);
  EXPECT_EQ(w.swatch, 0x0000FF00u);
  EXPECT_FALSE(form.lock_screen().exists());  // the lock screen's colours wait for Apply or Ok
}
INSTANTIATE_TEST_SUITE_P(ColourOrSwatch, ColourGesture,
                         testing::Values(Control::CMDcolor, Control::PICcolor));

TEST_F(Options, BitmapOnlyAsksForTheFile) {
  w.file_to_pick = "a.bmp";
  press(Control::CMDbmp);
  EXPECT_TRUE(w.enabled(Control::CMDapply));
  EXPECT_EQ(w.open_chooser_shows, 1);
  EXPECT_EQ(w.chosen_file, "a.bmp");
  EXPECT_FALSE(form.lock_screen().exists());  // the file is read at Apply or Ok
  // Choosing a file paints nothing; the swatch still has the value it had before any colour was
  // set.
  EXPECT_EQ(w.swatch, kNotSet);
}

// ---- Apply, Ok, Cancel ----

TEST_F(Options, ApplyStoresLoadsColoursAndArms) {
  w.texts[Control::TXTmessage] = "Stay out.";
  choose_and_arm();
  press(Control::CMDapply);
  expect_applied();
  EXPECT_EQ(form.state().wrongPasswordMessage, "Stay out.");
  EXPECT_FALSE(w.timer_running);  // armed only
  // Unlike Ok, Apply leaves the panel open.
  EXPECT_EQ(w.height(), 6375);
}

TEST_F(Options, OkDoesWhatApplyDoesThenStartsTheTimerAndFolds) {
  choose_and_arm();
  press(Control::CMDok);
  expect_applied();
  EXPECT_TRUE(w.timer_running);
  EXPECT_EQ(w.timer_interval, 1000);
  EXPECT_EQ(w.height(), 2190);
}

// The swatch starts as kNotSet, so finding kBlack proves that Apply painted it even with no colour
// picked. The lock screen is created as well, though there is no picture to load.
TEST_F(Options, ApplyWithoutChoicesPaintsEverythingBlack) {
  press(Control::CMDapply);
  EXPECT_EQ(w.swatch, kBlack);
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_EQ(w.lock()->picture_background, kBlack);
  EXPECT_EQ(w.lock()->background, kBlack);
  EXPECT_EQ(w.lock()->loads, 0);  // no file chosen
  EXPECT_FALSE(w.timer_running);
  EXPECT_FALSE(w.enabled(Control::CMDapply));
}

class NoneSelected : public Options, public testing::WithParamInterface<Control> {};

// Two minutes arm 120, and ten ticks of the running timer bring it to 110. Applying OPTnone stops
// the timer but must not reset that to 0.
TEST_P(NoneSelected, StopsTheTimerAndLeavesTheCountdown) {
  select(Control::OPTreboot);
  move_slider(2);
  press(Control::CMDok);
  ticks(10);
  select(Control::OPTnone);
  press(GetParam());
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
  // What the form's state holds after the button; kInitial in the table means that the message was
  // left untouched.
  std::string_view stored;
  bool complains;  // the empty-text message
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class MessageStoring : public Options, public testing::WithParamInterface<MessageCase> {};

TEST_P(MessageStoring, ApplyHonoursTheCheckBoxOkTakesTheTextAlways) {
  const auto& c = GetParam();
  w.set_checked(Control::CHKmessage, c.checked);
  w.texts[Control::TXTmessage] = c.typed;
  form.on_change(Control::TXTmessage);  // typed: Apply is enabled
  // Empties the log after the typing, so that entry 0 below is the first thing the button itself
  // did.
  w.take();
  click(c.button);
  EXPECT_EQ(form.state().wrongPasswordMessage, c.stored);
  if (c.complains) {
    EXPECT_EQ(w.boxes, (Boxes{{text::kMessageTextEmpty, style::kStop}}));
    EXPECT_EQ(w.log.at(0), msgbox(style::kStop, text::kMessageTextEmpty));  // before anything else
  } else {
    EXPECT_TRUE(w.boxes.empty());
  }
}

constexpr std::string_view kInitial = text::kInitialWrongPasswordMessage;

// The buttons part ways in two places. With the box unchecked, Apply keeps the old message while
// Ok stores the typed one. With the box checked and the text empty, both complain, but Apply keeps
// the old message and Ok still stores the empty text. Spaces are not trimmed, so two of them count
// as a message.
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

// Cancel repaints the swatch but does not forget the colour picked in the chooser, so a later Ok
// applies 0x000000FF without asking again.
TEST_F(Options, CancelBlacksTheSwatchOnlyAndOkBringsTheColourBack) {
  w.color_to_pick = 0x000000FF;
  press(Control::CMDcolor);
  w.texts[Control::TXTmessage] = "Typed, not applied.";
  press(Control::CMDcancel);
  EXPECT_EQ(w.swatch, kBlack);
  EXPECT_FALSE(w.enabled(Control::CMDapply));
  EXPECT_EQ(w.height(), 2190);
  EXPECT_EQ(form.state().wrongPasswordMessage, kInitial);
  EXPECT_FALSE(form.lock_screen().exists());

  // Cancel folded the panel, so it is opened again before Ok.
  click(Control::CMDoptions);
  press(Control::CMDok);
  EXPECT_EQ(w.swatch, 0x000000FFu);
  EXPECT_EQ(w.lock()->background, 0x000000FFu);
  EXPECT_EQ(w.lock()->picture_background, 0x000000FFu);
}

TEST_F(Options, PictureThatWillNotLoadIsReportedAndTheRestStillRuns) {
  w.chosen_file = "good.bmp";
  press(Control::CMDapply);
  w.chosen_file = "notes.txt";
  // Makes the second load fail, after good.bmp went in at the first Apply.
  w.unreadable_files.insert("notes.txt");
  w.chosen_color = 0x00AABBCC;
  w.texts[Control::TXTmessage] = "Later text.";
  press(Control::CMDok);
  EXPECT_EQ(w.boxes, (Boxes{{text::kPictureLoadFailed, style::kStop}}));
  // Failed attempts count too: one load for good.bmp and one for notes.txt. The failure leaves the
  // earlier picture in place.
  EXPECT_EQ(w.lock()->loads, 2);
  EXPECT_EQ(w.lock()->picture, "good.bmp");
  EXPECT_EQ(w.swatch, 0x00AABBCCu);
  EXPECT_EQ(w.lock()->picture_background, 0x00AABBCCu);
  EXPECT_EQ(w.lock()->background, 0x00AABBCCu);
  // No log-off or reboot is selected here, so Ok has no countdown to run.
  EXPECT_FALSE(w.timer_running);
  EXPECT_FALSE(w.enabled(Control::CMDapply));
  EXPECT_EQ(w.height(), 2190);
  EXPECT_EQ(form.state().wrongPasswordMessage, "Later text.");
}

// The file name is not compared with the one already loaded: two Applies give two loads, both into
// the same lock screen.
TEST_F(Options, EveryApplyReloadsThePicture) {
  w.chosen_file = "a.bmp";
  press(Control::CMDapply);
  press(Control::CMDapply);
  ASSERT_EQ(w.lock_screens.size(), 1u);
  EXPECT_EQ(w.lock()->loads, 2);
}

}  // namespace
}  // namespace holdrim::unit
