#include <optional>

#include "logic/texts.h"
#include "rig.h"

namespace holdrim::unit {
namespace {

class StartUp : public Rig {};

TEST_F(StartUp, AcceptedNoticeSizesPlacesAndAsksInThatOrder) {
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.take(), (Log{"set_height 2190", "set_width 6075", "move 6562.5 3915",
                           msgbox(276, text::kNotice, "Holdrim Disclaimer and Legal Notice.")}));
  EXPECT_FALSE(w.ended);
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  EXPECT_EQ(form.state().password, "");
  EXPECT_EQ(form.state().wrongPasswordMessage, w.text(Control::TXTmessage));
  EXPECT_EQ(form.state().countdown, 0);
  EXPECT_EQ(form.state().failedAttempts, 0);
  EXPECT_FALSE(form.lock_screen().exists());
}

TEST_F(StartUp, NoticeJoinsItsParagraphsWithTwoLineFeedsThenCrLf) {
  const std::string p1 = " ";
  const std::string p2 =
      "This message is a legal agreement between the user (you) and the author of this software. "
      "If you click yes then you fully agree to the follwing legal disclaimers. ";
  const std::string p3 =
      "1. I as and end user know that this program amy corrupt my data or damage my computer "
      "hardware, if either of these things may happen i  (the end user are fully responsible "
      "for the repairs, replacement or lost time that this program may have caused. ";
  const std::string p4 =
      "2. I as and end user may not take legal action against this software author for any "
      "reason due to any actions that may have been caused by this program. ";
  const std::string p5 = "";
  EXPECT_EQ(text::kNotice, p1 + "\n\n" + p2 + "\r\n" + p3 + "\r\n" + p4 + "\r\n" + p5);
}

struct PlaceCase {
  Size screen;
  double left, top;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.screen.width << "x" << c.screen.height << " twips";
}
class Placement : public Rig, public testing::WithParamInterface<PlaceCase> {};

// left = sw/2 - w/2, top = sh/2 - 1.5 h, in floating point twips.
TEST_P(Placement, CentresAcrossAndSitsOneAndAHalfHeightsAboveTheMiddle) {
  w.screen = GetParam().screen;
  w.answers.push_back(kAnswerYes);
  form.on_load();
  EXPECT_EQ(w.log.at(2), "move " + num(GetParam().left) + " " + num(GetParam().top));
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
  EXPECT_EQ(w.take(),
            (Log{"set_height 2190", "set_width 6075", "move 6562.5 3915",
                 msgbox(276, text::kNotice, "Holdrim Disclaimer and Legal Notice."), "end_now"}));
  EXPECT_EQ(form.state().password, "");
  EXPECT_FALSE(w.window_visible);
}
INSTANTIATE_TEST_SUITE_P(AnswersOtherThanYes, DeclinedNotice, testing::Values(7, 2, 1, 0));

class CommandLinePassword : public Rig, public testing::WithParamInterface<std::string> {};

TEST_P(CommandLinePassword, BecomesThePasswordExactlyAndEnablesLockOnly) {
  w.command_tail = GetParam();
  w.answers.push_back(kAnswerYes);
  form.on_load();
  Log log = w.take();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[4], "set_enabled CMDlock 1");  // no message, CMDset untouched
  EXPECT_EQ(form.state().password, GetParam());
  EXPECT_EQ(w.text(Control::TXTpwd1), "");
  EXPECT_EQ(w.text(Control::TXTpwd2), "");
  EXPECT_FALSE(w.enabled(Control::CMDset));
}
INSTANTIATE_TEST_SUITE_P(Tails, CommandLinePassword,
                         testing::Values("my secret", "  padded  ", "\"quoted words\"",
                                         "gr\xC3\xBC\xC3\x9F"
                                         "e"));

TEST_F(StartUp, WithCommandLinePasswordAnEmptyAttemptIsWrong) {
  start("my secret");
  click(Control::CMDlock);
  attempt("");
  attempt("my");
  attempt("mysecret");
  EXPECT_EQ(form.state().failedAttempts, 3);
  attempt("my secret");
  EXPECT_FALSE(form.lock_screen().shown());
  EXPECT_EQ(count(msgbox(64,
                         "There were 3 unsucesfull password cracking attempts at gaining "
                         "access to your computer.")),
            1);
}

struct ReachCase {
  const char* name;
  Size screen;
  std::optional<Rect> work;
  std::string placed;  // the formula's place
  std::string moved;   // the nearest place with the caption inside, empty: none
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
  Log log = w.take();
  EXPECT_EQ(log.at(2), "move " + GetParam().placed);
  if (GetParam().moved.empty()) {
    EXPECT_EQ(log.at(3).rfind("msgbox", 0), 0u) << log.at(3);
  } else {
    EXPECT_EQ(log.at(3), "move " + GetParam().moved);
  }
}
INSTANTIATE_TEST_SUITE_P(
    Screens, TitleBarInside,
    testing::Values(
        // At 144 DPI a pixel is 10 twips: the formula puts the top at -28.5 px.
        ReachCase{"800x600_at_144_dpi", {8000, 6000}, std::nullopt, "962.5 -285", "962.5 0"},
        ReachCase{"640x480_at_144_dpi", {6400, 4800}, std::nullopt, "162.5 -885", "162.5 0"},
        ReachCase{"narrower_than_the_window", {6000, 4000}, std::nullopt, "-37.5 -1285", "0 0"},
        ReachCase{"task_bar_at_the_top",
                  {19200, 14400},
                  Rect{0, 4000, 19200, 14400},
                  "6562.5 3915",
                  "6562.5 4000"},
        ReachCase{"fits", {19200, 14400}, Rect{0, 600, 19200, 13800}, "6562.5 3915", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim::unit
