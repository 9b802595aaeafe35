// The password prompt on the cover: the key that calls it types its
// character, and a prompt left alone, or left up across a sleep, goes back
// beneath the cover.
#include "logic/texts.h"
#include "logic/typed_text.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "secret1";
constexpr int kIdle = LockScreenHost::kPromptIdleTicks;

struct TextCase {
  const char* text;
  bool visible;
};

TEST(VisibleText, CharactersThatShowAgainstKeysThatOnlyCallThePrompt) {
  const TextCase cases[] = {
      {"a", true},
      {"Z", true},
      {"7", true},
      {"@", true},
      {"\xE2\x82\xAC", true},      // € (AltGr+E)
      {"\xC3\xA9", true},          // é, a dead key's result
      {"\xF0\x9F\x94\x91", true},  // 🔑, a pair of UTF-16 units
      {"\xC3\xA0\xC3\xA8", true},  // two characters from one key
      {"", false},
      {" ", false},
      {"\r", false},
      {"\n", false},
      {"\x1B", false},
      {"\t", false},
      {"\b", false},
      {"\x01", false},  // Ctrl+A
      {"\x7F", false},
      {"\xC2\xA0", false},      // no-break space
      {"\xE3\x80\x80", false},  // ideographic space
      {"\xE2\x80\x8B", false},  // zero-width space
      {"a ", false},
      {"\xFF", false},  // no UTF-8
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(is_visible_text(c.text), c.visible) << '"' << c.text << '"';
}

class Prompt : public Rig {
 protected:
  void SetUp() override {
    start(kPassword);
    click(Control::CMDlock);
    w.focused.reset();
    w.take();
  }
  // A key on the cover, as the lock screen reports it.
  void key(std::string_view typed = {}, bool repeated = false) {
    w.lock_events->on_key();
    if (!typed.empty()) w.lock_events->on_typed(typed, repeated);
  }
  // The rest of the password, typed into the box itself.
  void type_in_box(std::string_view rest) {
    w.texts[Control::TXTpwd1] += rest;
    form.on_user_input(std::nullopt);
  }
  std::string box() const { return w.text(Control::TXTpwd1); }
};

TEST_F(Prompt, ThePasswordTypedBlindOntoTheCoverOpensAtTheFirstTry) {
  key("s");
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(w.focused, Control::TXTpwd1);
  type_in_box("ecret1");
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(w.boxes, (Boxes{{text::kNoAttempts, style::kStop}}));
  EXPECT_EQ(form.state().failedAttempts, 0);
  EXPECT_FALSE(form.lock_screen().exists());
}

TEST_F(Prompt, KeysThatTypeNothingVisibleOnlyCallThePrompt) {
  for (const char* typed : {"", " ", "\r", "\x1B", "\t", "\b"}) {
    key(typed);
    EXPECT_TRUE(w.window_visible) << typed;
    EXPECT_EQ(w.focused, Control::TXTpwd1);
    EXPECT_EQ(box(), "") << '"' << typed << '"';
  }
  // Enter that called the prompt did not press Unlock either.
  EXPECT_TRUE(w.boxes.empty());
  EXPECT_TRUE(form.lock_screen().shown());
}

TEST_F(Prompt, AHeldKeyTypesOnce) {
  key("x");
  key("x", true);
  key("x", true);
  EXPECT_EQ(box(), "x");
}

// With the prompt up and half a password in it, a key that reaches the cover
// (the cover was clicked) goes on where the typing was.
TEST_F(Prompt, AKeyOnTheCoverWithThePromptUpTypesIntoTheBox) {
  key("s");
  type_in_box("ecr");
  key("e");
  EXPECT_EQ(box(), "secre");
  EXPECT_EQ(w.focused, Control::TXTpwd1);
}

TEST_F(Prompt, NothingIsTypedUnderAnOpenMessageBox) {
  key("s");
  type_in_box("x");
  // A wrong password's message is open; a key a program sends the cover
  // meanwhile types nothing into the box behind it.
  w.while_box_open = [&] { key("y"); };
  form.on_enter(Control::TXTpwd1);
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(box(), "sx");
}

// ---- A prompt left alone ----

TEST_F(Prompt, APromptLeftAloneGoesBackEmptiedAndComesAgainAtTheNextKey) {
  key("s");
  type_in_box("ecr");
  ticks(kIdle - 1);
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "secr");
  const int raises = w.lock()->raises;
  w.take();
  ticks(1);
  EXPECT_FALSE(w.window_visible);
  EXPECT_EQ(box(), "");
  EXPECT_EQ(w.lock()->raises, raises + 1);  // the cover has the keyboard again
  EXPECT_TRUE(form.lock_screen().shown());  // still locked
  EXPECT_TRUE(before("hide", "wipe_text TXTpwd1"));

  // The made-up move the cover gets as the prompt disappears from above the
  // still cursor does not call it back; a key or a real move does.
  w.lock_events->on_background_mouse_move(w.cursor);
  EXPECT_FALSE(w.window_visible);
  key("s");
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "s");
}

enum class Input { CoverMove, CoverKey, CoverClick, PromptKey, PromptMove, SameCursor };
struct IdleCase {
  const char* name;
  Input input;
  bool keeps_it_up;  // the idle time starts again
};
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class PromptIdle : public Prompt, public testing::WithParamInterface<IdleCase> {};

TEST_P(PromptIdle, InputStartsTheIdleTimeAgain) {
  w.lock_events->on_background_mouse_move({10, 10});
  ticks(kIdle - 1);
  switch (GetParam().input) {
    case Input::CoverMove:
      w.lock_events->on_background_mouse_move({11, 10});
      break;
    case Input::CoverKey:
      key();
      break;
    case Input::CoverClick:
      w.lock_events->on_picture_click();
      break;
    case Input::PromptKey:
      form.on_user_input(std::nullopt);
      break;
    case Input::PromptMove:
      form.on_user_input(Point{12, 10});
      break;
    case Input::SameCursor:  // made up for a window appearing under the cursor
      form.on_user_input(Point{10, 10});
      break;
  }
  ticks(1);
  EXPECT_EQ(w.window_visible, GetParam().keeps_it_up);
  ticks(kIdle - 2);
  EXPECT_EQ(w.window_visible, GetParam().keeps_it_up);
  ticks(1);
  EXPECT_FALSE(w.window_visible);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PromptIdle,
                         testing::Values(IdleCase{"cover_move", Input::CoverMove, true},
                                         IdleCase{"cover_key", Input::CoverKey, true},
                                         IdleCase{"cover_click", Input::CoverClick, true},
                                         IdleCase{"prompt_key", Input::PromptKey, true},
                                         IdleCase{"prompt_move", Input::PromptMove, true},
                                         IdleCase{"same_cursor", Input::SameCursor, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Prompt, AnOpenMessageBoxKeepsThePromptUpUntilItIsAnswered) {
  key("s");
  type_in_box("x");
  w.while_box_open = [&] { ticks(3 * kIdle); };
  form.on_enter(Control::TXTpwd1);  // wrong: its message waits three minutes
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "sx");
  // Answered: the idle time starts from there.
  ticks(kIdle - 1);
  EXPECT_TRUE(w.window_visible);
  ticks(1);
  EXPECT_FALSE(w.window_visible);
  EXPECT_EQ(box(), "");
}

TEST_F(Prompt, OnlyALockedPromptGoesBack) {
  key("s");
  type_in_box("ecret1");
  form.on_enter(Control::TXTpwd1);
  ASSERT_FALSE(form.lock_screen().exists());
  // Unlocked, with Ok's countdown keeping the timer running.
  click(Control::CMDoptions);
  w.select_option(Control::OPTlogoff);
  move_slider(10);
  click(Control::CMDok);
  w.texts[Control::TXTpwd1] = "typed";
  ticks(2 * kIdle);
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "typed");
  // Ok's lock screen, hidden, is no lock: a key that another program sends
  // it types nothing into the box.
  ASSERT_NE(w.lock_events, nullptr);
  key("x");
  EXPECT_EQ(box(), "typed");
}

// Sleep and the wake: the cover stays up and is fitted to the monitors of the
// moment; the prompt goes back emptied, before the sleep and again at the
// wake; the next key calls it as ever.
TEST_F(Prompt, ASleepSendsThePromptBackEmptiedAndTheCoverStays) {
  key("s");
  type_in_box("ecr");
  form.on_suspend();
  EXPECT_FALSE(w.window_visible);
  EXPECT_EQ(box(), "");
  EXPECT_EQ(w.lock()->fits, 1);
  EXPECT_TRUE(before("lock.fit", "hide"));
  EXPECT_TRUE(form.lock_screen().shown());
  EXPECT_TRUE(w.keys_suppressed);
  EXPECT_TRUE(w.task_keys_held);

  // Woken, with the cover put out of front meanwhile: it comes back, fitted
  // again; and the same once more at the second resume Windows sends.
  const int raises = w.lock()->raises;
  w.lock()->in_front = false;
  form.on_wake();
  form.on_wake();
  EXPECT_EQ(w.lock()->fits, 3);
  EXPECT_TRUE(w.lock()->in_front);
  EXPECT_GT(w.lock()->raises, raises);
  EXPECT_FALSE(w.window_visible);
  EXPECT_TRUE(form.lock_screen().shown());
  key("s");
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "s");
}

// A wake under the wrong password's message (another program can send one
// at any time) leaves the box and the prompt to the message's OK.
TEST_F(Prompt, AWakeUnderAnOpenMessageBoxLeavesThePromptUp) {
  key("s");
  type_in_box("x");
  w.while_box_open = [&] { form.on_wake(); };
  form.on_enter(Control::TXTpwd1);
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "sx");
  EXPECT_EQ(w.lock()->fits, 1);
}

// Unlocked, sleep and the wake change nothing.
TEST_F(Prompt, SleepWhileUnlockedChangesNothing) {
  key("s");
  type_in_box("ecret1");
  form.on_enter(Control::TXTpwd1);
  ASSERT_FALSE(form.lock_screen().exists());
  w.texts[Control::TXTpwd1] = "typed";
  w.take();
  form.on_suspend();
  form.on_wake();
  EXPECT_TRUE(w.window_visible);
  EXPECT_EQ(box(), "typed");
  EXPECT_EQ(w.take(), Log{});
}

}  // namespace
}  // namespace holdrim::unit
