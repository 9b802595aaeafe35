#include "logic/texts.h"
#include "rig.h"

namespace holdrim::unit {
namespace {

struct CheckCase {
  const char* name;
  const char* first;   // TXTpwd1
  const char* second;  // TXTpwd2
  // The message of the failing check; null when all three pass.
  const std::string_view* failure;
  int style;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const CheckCase kChecks[] = {
    {"both_empty", "", "", &text::kNewPasswordEmpty, 32},
    {"first_empty", "", "secret", &text::kNewPasswordEmpty, 32},
    {"second_empty", "secret", "", &text::kConfirmPasswordEmpty, 32},
    {"case_differs", "Secret", "secret", &text::kPasswordsDiffer, 64},
    {"trailing_space", "secret", "secret ", &text::kPasswordsDiffer, 64},
    {"leading_space", " secret", "secret", &text::kPasswordsDiffer, 64},
    {"same", "secret", "secret", nullptr, 0},
    {"same_with_spaces", " a b ", " a b ", nullptr, 0},
    {"same_non_ascii", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", nullptr, 0},
};

class PasswordChecks : public Rig, public testing::WithParamInterface<CheckCase> {
 protected:
  void fill() {
    w.texts[Control::TXTpwd1] = GetParam().first;
    w.texts[Control::TXTpwd2] = GetParam().second;
  }
};

TEST_P(PasswordChecks, TestEnablesSetOnlyWhenAllChecksPass) {
  start();
  fill();
  click(Control::CMDtest);
  const auto& c = GetParam();
  if (c.failure) {
    EXPECT_EQ(w.take(), (Log{msgbox(c.style, *c.failure)}));
    EXPECT_FALSE(w.enabled(Control::CMDset));
  } else {
    EXPECT_EQ(w.take(), (Log{"set_enabled CMDset 1", msgbox(64, text::kPasswordConfirmed)}));
  }
  EXPECT_EQ(form.state().password, "");  // Test never stores
}

TEST_P(PasswordChecks, SetStoresClearsAndEnablesLockOnlyWhenAllChecksPass) {
  start();
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "old";
  click(Control::CMDtest);
  click(Control::CMDset);
  click(Control::CMDtest);  // not passing: both boxes were emptied
  w.set_enabled(Control::CMDset, true);
  fill();
  w.take();

  click(Control::CMDset);
  const auto& c = GetParam();
  if (c.failure) {
    // Nothing changes: CMDset stays enabled, the old password stays.
    EXPECT_EQ(w.take(), (Log{msgbox(c.style, *c.failure)}));
    EXPECT_EQ(form.state().password, "old");
    EXPECT_TRUE(w.enabled(Control::CMDset));
  } else {
    EXPECT_EQ(w.take(),
              (Log{"set_text TXTpwd1 ", "set_text TXTpwd2 ", "set_enabled CMDset 0",
                   "set_enabled CMDlock 1", msgbox(64, text::kPasswordSet), "focus CMDlock"}));
    EXPECT_EQ(form.state().password, c.first);
  }
}

INSTANTIATE_TEST_SUITE_P(Boxes, PasswordChecks, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rig, TestThenSetThenTestAgainKeepsTheStoredPasswordUntilTheNextSet) {
  start();
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "first";
  click(Control::CMDtest);
  click(Control::CMDset);
  EXPECT_FALSE(w.enabled(Control::CMDset));
  EXPECT_TRUE(w.enabled(Control::CMDlock));

  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "second";
  click(Control::CMDtest);
  EXPECT_TRUE(w.enabled(Control::CMDset));
  EXPECT_EQ(w.text(Control::TXTpwd1), "second");
  EXPECT_EQ(form.state().password, "first");

  click(Control::CMDset);  // replaces without asking
  EXPECT_EQ(form.state().password, "second");
}

}  // namespace
}  // namespace holdrim::unit
