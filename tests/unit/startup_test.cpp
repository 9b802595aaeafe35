#include <optional>

#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

class StartUp : public Rig {};

const Box kNoticeBox{text::kNotice, style::kYesNoStopDefaultNo, text::kNoticeTitle};

TEST_F(StartUp, AcceptedNoticeSizesPlacesAndAsks) {
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.height(), 2190);
  EXPECT_EQ(w.width(), 6075);
  EXPECT_EQ(w.left_, 6562.5);
  EXPECT_EQ(w.top_, 3915);
  EXPECT_EQ(w.boxes, Boxes{kNoticeBox});
  EXPECT_FALSE(w.ended);
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  EXPECT_TRUE(form.state().password.empty());
  EXPECT_EQ(form.state().countdown, 0);
  EXPECT_EQ(form.state().failedAttempts, 0);
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_FALSE(w.keys_suppressed);
}

struct PlaceCase {
  Size screen;
  double left, top;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.screen.width << "x" << c.screen.height << " twips";
}
class Placement : public Rig, public testing::WithParamInterface<PlaceCase> {};

// left = sw/2 - w/2, top = sh/2 - 1.5 h, in floating point twips. The work
// area reaches far beyond the screen, so that no place is out of reach.
TEST_P(Placement, CentresAcrossAndSitsOneAndAHalfHeightsAboveTheMiddle) {
  w.screen = GetParam().screen;
  w.work = Rect{-1e6, -1e6, 1e6, 1e6};
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.left_, GetParam().left);
  EXPECT_EQ(w.top_, GetParam().top);
}
INSTANTIATE_TEST_SUITE_P(Screens, Placement,
                         testing::Values(PlaceCase{{15360, 11520}, 4642.5, 2475},
                                         PlaceCase{{19200, 14400}, 6562.5, 3915},
                                         PlaceCase{{14399.25, 9000.75}, 4162.125, 1215.375},
                                         PlaceCase{{6000, 4000}, -37.5, -1285}));

class DeclinedNotice : public Rig, public testing::WithParamInterface<int> {};

TEST_P(DeclinedNotice, EndsAtOnceWithoutTouchingTheSuppression) {
  w.command_tail = "secret";
  w.answers.push_back(GetParam());
  form.on_load();
  EXPECT_EQ(w.boxes, Boxes{kNoticeBox});
  EXPECT_TRUE(w.ended);
  EXPECT_EQ(w.at_end, Switches{});
  EXPECT_EQ(count("keys off"), 0);  // nothing was switched, nothing switched back
  EXPECT_TRUE(form.state().password.empty());
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  EXPECT_FALSE(w.window_visible);
}
INSTANTIATE_TEST_SUITE_P(AnswersOtherThanYes, DeclinedNotice, testing::Values(7, 2, 1, 0));

class CommandLinePassword : public Rig, public testing::WithParamInterface<std::string> {};

TEST_P(CommandLinePassword, BecomesThePasswordExactlyAndEnablesLockOnly) {
  w.command_tail = GetParam();
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.boxes, Boxes{kNoticeBox});  // no message of its own
  EXPECT_TRUE(w.enabled(Control::CMDlock));
  EXPECT_TRUE(opens(GetParam()));
  EXPECT_TRUE(w.command_line_taken);
  EXPECT_EQ(w.text(Control::TXTpwd1), "");
  EXPECT_EQ(w.text(Control::TXTpwd2), "");
  EXPECT_FALSE(w.enabled(Control::CMDset));
}
INSTANTIATE_TEST_SUITE_P(Tails, CommandLinePassword,
                         testing::Values("my secret", "  padded  ", "\"quoted words\"",
                                         "gr\xC3\xBC\xC3\x9F"
                                         "e"));

// "é" is one UTF-16 unit in two bytes, "😀" two units in four bytes: the
// box's limit counts units.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

INSTANTIATE_TEST_SUITE_P(AtTheBoxsLimit, CommandLinePassword,
                         testing::Values(std::string(4096, 'x'), repeat("\xC3\xA9", 4096),
                                         repeat("\xF0\x9F\x98\x80", 2048)));

struct UntypeableCase {
  const char* name;
  std::string tail;
  std::string_view why;
};
void PrintTo(const UntypeableCase& c, std::ostream* os) { *os << c.name; }

class UntypeablePassword : public Rig, public testing::WithParamInterface<UntypeableCase> {};

// A lock no one can open: the box could never take the password, so it is
// not set, and a message says why.
TEST_P(UntypeablePassword, IsNotSetAndLockWaitsForTheBoxes) {
  w.command_tail = GetParam().tail;
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.boxes, (Boxes{kNoticeBox, {GetParam().why, style::kStop}}));
  EXPECT_TRUE(form.state().password.empty());
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  w.boxes.clear();
  click(Control::CMDlock);
  EXPECT_FALSE(form.lock_screen().exists());

  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "typed";
  click(Control::CMDtest);
  click(Control::CMDset);
  EXPECT_TRUE(w.enabled(Control::CMDlock));
  click(Control::CMDlock);
  EXPECT_TRUE(form.lock_screen().shown());
  EXPECT_TRUE(opens("typed"));
}

const std::string_view kTooLong = text::kCommandLinePasswordTooLong;
const std::string_view kControl = text::kCommandLinePasswordUntypeable;
INSTANTIATE_TEST_SUITE_P(
    Tails, UntypeablePassword,
    testing::Values(UntypeableCase{"one_unit_too_many", std::string(4097, 'x'), kTooLong},
                    UntypeableCase{"pairs_one_unit_too_many",
                                   repeat("\xF0\x9F\x98\x80", 2048) + "x", kTooLong},
                    UntypeableCase{"tab", "my\tsecret", kControl},
                    UntypeableCase{"carriage_return", "my\rsecret", kControl},
                    UntypeableCase{"line_feed", "secret\n", kControl},
                    UntypeableCase{"escape", "\x1B", kControl},
                    UntypeableCase{"delete", "se\x7F", kControl},
                    UntypeableCase{"long_with_a_tab", std::string(5000, 'x') + "\t", kControl}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, WithCommandLinePasswordAnEmptyAttemptIsWrong) {
  start("my secret");
  click(Control::CMDlock);
  attempt("");
  attempt("my");
  attempt("mysecret");
  EXPECT_EQ(form.state().failedAttempts, 3);
  w.boxes.clear();
  attempt("my secret");
  EXPECT_FALSE(form.lock_screen().shown());
  EXPECT_EQ(w.boxes,
            (Boxes{{std::string(text::kAttemptsBefore) + "3" + std::string(text::kAttemptsAfter),
                    style::kInformation}}));
}

struct ReachCase {
  const char* name;
  Size screen;
  std::optional<Rect> work;
  // Where the window starts: the nearest place to the formula's with the
  // caption inside.
  double left, top;
};
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }
class TitleBarInside : public Rig, public testing::WithParamInterface<ReachCase> {};

// Where the formula would put the caption outside the work area of the
// window's monitor, the window moves the least distance that brings it in.
TEST_P(TitleBarInside, TheWindowStartsWithItsCaptionInTheWorkArea) {
  w.screen = GetParam().screen;
  w.work = GetParam().work;
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.left_, GetParam().left);
  EXPECT_EQ(w.top_, GetParam().top);
}
INSTANTIATE_TEST_SUITE_P(
    Screens, TitleBarInside,
    testing::Values(
        // At 144 DPI a pixel is 10 twips: the formula puts the top at -28.5 px.
        ReachCase{"800x600_at_144_dpi", {8000, 6000}, std::nullopt, 962.5, 0},
        ReachCase{"640x480_at_144_dpi", {6400, 4800}, std::nullopt, 162.5, 0},
        ReachCase{"narrower_than_the_window", {6000, 4000}, std::nullopt, 0, 0},
        ReachCase{"task_bar_at_the_top", {19200, 14400}, Rect{0, 4000, 19200, 14400}, 6562.5, 4000},
        // The formula's place (6562.5, 3915) is inside: the window stays there.
        ReachCase{"fits", {19200, 14400}, Rect{0, 600, 19200, 13800}, 6562.5, 3915}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim::unit
