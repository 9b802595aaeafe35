// Wrong guesses in a row slow the next ones down; the password is kept only
// as its salted hash and compared exactly.
#include "logic/guess_throttle.h"
#include "logic/stored_password.h"
#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "Pass word";

std::string wait_label(int seconds) {
  return std::string(text::kWaitBefore) + std::to_string(seconds) + std::string(text::kWaitAfter);
}

class Guessing : public Rig {
 protected:
  void SetUp() override {
    start(kPassword);
    click(Control::CMDlock);
    w.lock_events->on_background_click();  // the prompt is up
    w.take();
  }
  // The clock moves on, and TMRend ticks once a second on the way.
  void pass_seconds(int n) {
    for (int i = 0; i < n; ++i) {
      w.now_ms += 1000;
      form.on_tick();
    }
  }
  bool prompt_waits() const {
    return w.text(Control::LBLpwd1) != text::kEnterPasswordLabel ||
           !w.enabled(Control::CMDunlocksys);
  }
};

// Guessing as fast as the program lets: each wrong attempt made the moment
// the wait before it is over. The seconds after the first guess at which
// each one was checked follow the schedule.
TEST_F(Guessing, EachWrongGuessInARowWaitsLongerUpToHalfAMinute) {
  const std::uint64_t t0 = w.now_ms;
  std::vector<int> checked_at;
  while (checked_at.size() < 13) {
    const int before = form.state().failedAttempts;
    attempt("guess");
    if (form.state().failedAttempts > before) {
      checked_at.push_back(static_cast<int>((w.now_ms - t0) / 1000));
    } else {
      pass_seconds(1);
    }
  }
  EXPECT_EQ(checked_at, (std::vector<int>{0, 0, 0, 0, 0, 1, 3, 7, 15, 31, 61, 91, 121}));
  // The same schedule as a bound, whatever the speed.
  EXPECT_EQ(most_checked_within(60), 10);
  EXPECT_EQ(most_checked_within(3600), 128);
}

// During a wait no path checks, counts or answers anything: Unlock (a click,
// or one posted by another program), Enter in the box.
TEST_F(Guessing, DuringAWaitNothingIsCheckedCountedOrAnswered) {
  for (int i = 0; i < 5; ++i) attempt("guess");
  ASSERT_EQ(form.state().failedAttempts, 5);
  w.texts[Control::TXTpwd1] = kPassword;  // typed during the wait: stays
  w.boxes.clear();
  const int hashes = w.hashes;
  click(Control::CMDunlocksys);
  form.on_enter(Control::TXTpwd1);
  EXPECT_EQ(form.state().failedAttempts, 5);
  EXPECT_TRUE(w.boxes.empty());
  EXPECT_EQ(w.hashes, hashes);  // not even hashed
  EXPECT_TRUE(form.lock_screen().shown());
  EXPECT_EQ(w.text(Control::TXTpwd1), kPassword);

  pass_seconds(1);
  form.on_enter(Control::TXTpwd1);  // after the wait, Enter checks it
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_EQ(w.boxes.at(0).text,
            std::string(text::kAttemptsBefore) + "5" + std::string(text::kAttemptsAfter));
}

// The wait runs from the wrong-password message's OK: read for longer than
// the wait, the message still leaves all of it to count down in sight. While
// the message is open nothing is checked, even after a typo that waits for
// nothing, whatever posts an Unlock or Enter.
TEST_F(Guessing, TheWaitRunsFromTheMessagesOkAndNothingIsCheckedBefore) {
  const auto unlock_meanwhile = [&](int seconds) {
    w.while_box_open = [this, seconds] {
      pass_seconds(seconds);
      attempt(kPassword);
      form.on_enter(Control::TXTpwd1);
    };
  };
  unlock_meanwhile(1);
  int hashes = w.hashes;
  attempt("guess");  // the first: no wait
  EXPECT_EQ(form.state().failedAttempts, 1);
  EXPECT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(w.hashes, hashes + 1);  // the guess's only
  EXPECT_TRUE(form.lock_screen().shown());

  for (int i = 0; i < 4; ++i) attempt("guess");
  pass_seconds(1);
  unlock_meanwhile(10);
  hashes = w.hashes;
  attempt("guess");  // the sixth: a wait of 2 s, the message read for 10
  EXPECT_EQ(w.hashes, hashes + 1);
  EXPECT_EQ(form.state().failedAttempts, 6);
  EXPECT_EQ(w.text(Control::LBLpwd1), wait_label(2));
  EXPECT_FALSE(w.enabled(Control::CMDunlocksys));
  pass_seconds(1);
  EXPECT_EQ(w.text(Control::LBLpwd1), wait_label(1));
  attempt(kPassword);
  EXPECT_TRUE(form.lock_screen().shown());
  pass_seconds(1);
  EXPECT_TRUE(w.enabled(Control::CMDunlocksys));
  attempt(kPassword);
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_EQ(form.state().failedAttempts, 6);
}

// The prompt shows the wait and what is left of it, once a second, with
// Unlock disabled; outside a wait it is as before.
TEST_F(Guessing, ThePromptShowsTheTimeLeftAndComesBackAtTheEnd) {
  for (int i = 0; i < 4; ++i) {
    attempt("guess");
    EXPECT_FALSE(prompt_waits()) << i;
  }
  pass_seconds(2);  // the tick changes nothing outside a wait
  EXPECT_FALSE(prompt_waits());
  for (int i = 0; i < 4; ++i) {
    attempt("guess");
    pass_seconds(30);
  }
  w.take();
  attempt("guess");  // the ninth: 16 s wait
  // Shown before the wrong-password message, which it must not hide behind.
  EXPECT_TRUE(before("set_text LBLpwd1 " + wait_label(16),
                     "msgbox 0 Holdrim2 | " + std::string(text::kInitialWrongPasswordMessage)));
  EXPECT_FALSE(w.enabled(Control::CMDunlocksys));
  w.now_ms += 500;
  form.on_tick();
  EXPECT_EQ(w.text(Control::LBLpwd1), wait_label(16));  // 15.5 s left, rounded up
  w.now_ms += 1000;
  form.on_tick();
  EXPECT_EQ(w.text(Control::LBLpwd1), wait_label(15));
  w.now_ms += 14'500;
  form.on_tick();
  EXPECT_EQ(w.text(Control::LBLpwd1), text::kEnterPasswordLabel);
  EXPECT_TRUE(w.enabled(Control::CMDunlocksys));
}

// A wait that ended between two ticks does not hold up a check, nor the
// next lock: its prompt starts with Unlock enabled, no wait shown.
TEST_F(Guessing, AWaitOverBeforeTheNextTickNoLongerHoldsUnlock) {
  for (int i = 0; i < 5; ++i) attempt("guess");
  ASSERT_FALSE(w.enabled(Control::CMDunlocksys));
  w.now_ms += 1000;  // no tick yet
  attempt(kPassword);
  EXPECT_FALSE(form.lock_screen().exists());
  EXPECT_EQ(w.text(Control::LBLpwd1), text::kNewPasswordLabel);

  click(Control::CMDlock);
  w.lock_events->on_background_click();
  EXPECT_TRUE(w.enabled(Control::CMDunlocksys));
  EXPECT_EQ(w.text(Control::LBLpwd1), text::kEnterPasswordLabel);
}

// The right password starts the run again: the next typos are free.
TEST_F(Guessing, TheRightPasswordStartsTheRunAgainAndTheCountGoesOn) {
  for (int i = 0; i < 6; ++i) {
    attempt("guess");
    pass_seconds(2);
  }
  attempt(kPassword);
  ASSERT_FALSE(form.lock_screen().exists());
  click(Control::CMDlock);
  w.lock_events->on_background_click();
  for (int i = 0; i < 4; ++i) attempt("guess");
  EXPECT_EQ(form.state().failedAttempts, 10);
  EXPECT_FALSE(prompt_waits());
  w.boxes.clear();
  attempt(kPassword);
  EXPECT_EQ(w.boxes,
            (Boxes{{std::string(text::kAttemptsBefore) + "10" + std::string(text::kAttemptsAfter),
                    style::kInformation}}));
}

struct CompareCase {
  const char* name;
  std::string password;
  std::string typed;
  bool opens;
  bool hash_is_text = false;  // the fake's key is the text: the rows choose where keys differ
};
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

const std::string kKeyText = "0123456789abcdefghijklmnopqrstuv";

class HashedCompare : public Rig, public testing::WithParamInterface<CompareCase> {};

// Only the hash is kept, and it opens for exactly the text set: case,
// spaces and every unit count, an unpaired surrogate included (the WTF-8 of
// U+D800 against U+FFFD, which the system's conversion would make equal).
TEST_P(HashedCompare, OpensForExactlyTheTextSet) {
  w.hash_is_text = GetParam().hash_is_text;
  start();
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = GetParam().password;
  click(Control::CMDtest);
  click(Control::CMDset);
  EXPECT_EQ(w.hashes, 1);
  click(Control::CMDlock);
  w.lock_events->on_background_click();
  attempt(GetParam().typed);
  EXPECT_EQ(!form.lock_screen().exists(), GetParam().opens);
  EXPECT_EQ(form.state().failedAttempts, GetParam().opens ? 0 : 1);
}
INSTANTIATE_TEST_SUITE_P(
    Texts, HashedCompare,
    testing::Values(CompareCase{"same", "Secret", "Secret", true},
                    CompareCase{"case", "Secret", "secret", false},
                    CompareCase{"trailing_space_typed", "pw", "pw ", false},
                    CompareCase{"trailing_space_set", "pw ", "pw", false},
                    CompareCase{"prefix", "pw123", "pw12", false},
                    CompareCase{"pair", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
                    CompareCase{"lone_surrogate", "pw\xED\xA0\x80", "pw\xEF\xBF\xBD", false},
                    CompareCase{"empty", "pw", "", false},
                    // 32 characters, the key's length: the keys differ in one
                    // byte, the first, one in the middle or the last.
                    CompareCase{"key_differs_in_its_first_byte", kKeyText, "#" + kKeyText.substr(1),
                                false, true},
                    CompareCase{"key_differs_in_a_middle_byte", kKeyText,
                                kKeyText.substr(0, 16) + "#" + kKeyText.substr(17), false, true},
                    CompareCase{"key_differs_in_its_last_byte", kKeyText,
                                kKeyText.substr(0, 31) + "#", false, true},
                    CompareCase{"same_key", kKeyText, kKeyText, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes are emptied by overwriting, never by a bare empty text, at each
// of the three steps that empty them; and their texts are read as secrets.
TEST_F(Rig, SetLockAndUnlockWipeThePasswordBoxes) {
  start();
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "pw";
  click(Control::CMDtest);
  click(Control::CMDset);
  click(Control::CMDlock);
  w.lock_events->on_background_click();
  attempt("pw");
  ASSERT_FALSE(form.lock_screen().exists());
  EXPECT_EQ(count("wipe_text TXTpwd1"), 3);
  EXPECT_EQ(count("wipe_text TXTpwd2"), 2);
  EXPECT_EQ(count("set_text TXTpwd1 "), 0);
  EXPECT_EQ(count("set_text TXTpwd2 "), 0);
  EXPECT_EQ(w.secrets_read, (std::set<Control>{Control::TXTpwd1, Control::TXTpwd2}));
}

// Without the system's cryptography no new password is kept: Lock stays out
// of reach, or locks behind the password set before, never behind a hash
// nothing matches.
TEST_F(Rig, WhenHashingFailsThePasswordKeptBeforeStays) {
  w.crypto_fails = true;
  start("secret");
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "pw";
  click(Control::CMDtest);
  click(Control::CMDset);
  EXPECT_FALSE(w.enabled(Control::CMDlock));
  EXPECT_TRUE(form.state().password.empty());

  w.crypto_fails = false;
  click(Control::CMDset);
  ASSERT_TRUE(opens("pw"));
  w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "new";
  click(Control::CMDtest);
  w.crypto_fails = true;
  click(Control::CMDset);
  w.crypto_fails = false;
  EXPECT_TRUE(opens("pw"));
  EXPECT_FALSE(opens("new"));
}

}  // namespace
}  // namespace holdrim::unit
