#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

struct CheckCase {
  const char* name;
  const char* first;   // TXTpwd1
  const char* second;  // TXTpwd2
  // The message of the failing check; null when all three pass.
  const std::string_view* failure;
  // Compared only when failure is set, so the passing cases leave it 0.
  int style;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The rows also fix the order of the checks: with both boxes empty the message is the one for the
// first box, and only that one. The comparison is exact, so case and outer spaces count, and a
// password of spaces and letters passes.
const CheckCase kChecks[] = {
    {"both_empty", "", "", &text::kNewPasswordEmpty, style::kQuestion},
    {"first_empty", "", "secret", &text::kNewPasswordEmpty, style::kQuestion},
    {"second_empty", "secret", "", &text::kConfirmPasswordEmpty, style::kQuestion},
    {"case_differs", "Secret", "secret", &text::kPasswordsDiffer, style::kInformation},
    {"trailing_space", "secret", "secret ", &text::kPasswordsDiffer, style::kInformation},
    {"leading_space", " secret", "secret", &text::kPasswordsDiffer, style::kInformation},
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
    EXPECT_EQ(w.boxes, (Boxes{{*c.failure, c.style}}));
    EXPECT_FALSE(w.enabled(Control::CMDset));
  } else {
    EXPECT_EQ(w.boxes, (Boxes{{text::kPasswordConfirmed, style::kInformation}}));
    EXPECT_TRUE(w.enabled(Control::CMDset));
  }
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  // Test never stores, and leaves both boxes as they are.
  EXPECT_TRUE(form.state().password.empty());
  EXPECT_EQ(w.text(Control::TXTpwd1), c.first);
  EXPECT_EQ(w.text(Control::TXTpwd2), c.second);
}

TEST_P(PasswordChecks, SetStoresClearsAndEnablesLockOnlyWhenAllChecksPass) {
  start();
  // A known password is stored first, so that a refused Set can be shown to leave it in force.
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "old";
  click(Control::CMDtest);
  click(Control::CMDset);
  // Set Password enabled again by a passing Test, and the boxes edited
  // after it: Set checks again.
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "new";
  // The first Set disabled CMDset; this passing Test enables it again before fill() swaps in the
  // pair under test.
  click(Control::CMDtest);
  fill();
  w.focused = Control::CMDset;
  // Drops the messages of the preparation, since the expectations below compare the whole list
  // with a single box.
  w.boxes.clear();

  click(Control::CMDset);
  const auto& c = GetParam();
  if (c.failure) {
    // Nothing changes: CMDset stays enabled, the old password and the boxes
    // stay.
    EXPECT_EQ(w.boxes, (Boxes{{*c.failure, c.style}}));
    EXPECT_TRUE(opens("old"));
    EXPECT_TRUE(w.enabled(Control::CMDset));
    EXPECT_EQ(w.text(Control::TXTpwd1), c.first);
    EXPECT_EQ(w.text(Control::TXTpwd2), c.second);
    EXPECT_EQ(w.focused, Control::CMDset);
  } else {
    EXPECT_EQ(w.boxes, (Boxes{{text::kPasswordSet, style::kInformation}}));
    EXPECT_TRUE(opens(c.first));
    EXPECT_EQ(w.text(Control::TXTpwd1), "");
    EXPECT_EQ(w.text(Control::TXTpwd2), "");
    EXPECT_FALSE(w.enabled(Control::CMDset));
    // Lock is the next step, and has the focus for it.
    EXPECT_TRUE(w.enabled(Control::CMDlock));
    EXPECT_EQ(w.focused, Control::CMDlock);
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
  // The boxes hold "second" and Test has passed it, yet the stored password is still "first" until
  // Set is clicked.
  EXPECT_TRUE(opens("first"));

  click(Control::CMDset);  // replaces without asking
  EXPECT_TRUE(opens("second"));
  EXPECT_FALSE(opens("first"));
}

}  // namespace
}  // namespace holdrim::unit
