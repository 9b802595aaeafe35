// A program lost while locked comes back from the record its watchdog held:
// locked at once with no notice and no window in between, with the same
// password, answer, count, wait, look and options, and after the right
// password it is the program it was.
#include "logic/lock_record.h"
#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

const std::string kPassword = "the one";

// The program that was lost: options applied, locked, three wrong attempts
// behind it, and a fourth and fifth that started no wait (five in a row then
// wait 1 s).
class Lost : public Rig {
 protected:
  void SetUp() override {
    start(kPassword);
    press(Control::CMDoptions);
    w.texts[Control::TXTmessage] = "Go away.";
    w.set_checked(Control::CHKmessage, true);
    select(Control::OPTreboot);
    move_slider(7);
    w.chosen_color = 0x00336699;
    w.chosen_file = "C:\\cat.bmp";
    click(Control::CMDapply);
    click(Control::CMDok);  // the countdown runs from now
    click(Control::CMDlock);
    w.lock_events->on_background_click();
    for (int i = 0; i < 5; ++i) attempt("wrong");
    w.now_ms += 400;  // 0.6 s of the wait left
  }

  // What the watchdog holds now, taken up by a new program on a fresh world.
  struct Resumed {
    FakeWorld w;
    MainForm form{w, w, w, w, w, w, w, w, w};
  };
  std::unique_ptr<Resumed> resume(std::uint64_t later_ms = 0) {
    const auto record = decode(w.watchdog_record);
    EXPECT_TRUE(record.has_value());
    auto r = std::make_unique<Resumed>();
    r->w.now_ms = w.now_ms + later_ms;
    if (record) r->form.on_resume(*record);
    return r;
  }
};

TEST_F(Lost, ComesBackLockedAsItWas) {
  ASSERT_EQ(form.state().failedAttempts, 5);
  auto r = resume();
  FakeWorld& v = r->w;
  // Locked at once: no notice, no window shown before the cover, and a
  // watchdog of its own.
  EXPECT_TRUE(v.boxes.empty());
  EXPECT_EQ(v.shows, 0);
  ASSERT_NE(v.lock(), nullptr);
  EXPECT_TRUE(v.lock()->shown);
  EXPECT_TRUE(v.keys_suppressed);
  EXPECT_TRUE(v.task_keys_held);
  EXPECT_TRUE(v.watchdog);
  EXPECT_FALSE(v.command_line_taken);
  // The look applied.
  EXPECT_EQ(v.lock()->background, 0x00336699u);
  EXPECT_EQ(v.lock()->picture_background, 0x00336699u);
  EXPECT_EQ(v.lock()->picture, "C:\\cat.bmp");
  // The state.
  EXPECT_EQ(r->form.state().failedAttempts, 5);
  EXPECT_EQ(r->form.state().wrongPasswordMessage, "Go away.");
  EXPECT_EQ(r->form.state().countdown, form.state().countdown);
  // The wait still to run, shown.
  EXPECT_EQ(v.text(Control::LBLpwd1),
            std::string(text::kWaitBefore) + "1" + std::string(text::kWaitAfter));
  EXPECT_FALSE(v.enabled(Control::CMDunlocksys));

  // The wait over, a wrong attempt answered as before, counted, and the
  // next wait is the schedule's next one (the run went on).
  v.now_ms += 600;
  r->form.on_tick();
  v.lock_events->on_background_click();
  v.texts[Control::TXTpwd1] = "still wrong";
  r->form.on_click(Control::CMDunlocksys);
  ASSERT_EQ(v.boxes.size(), 1u);
  EXPECT_EQ(v.boxes.back().text, "Go away.");
  EXPECT_EQ(r->form.state().failedAttempts, 6);
  EXPECT_EQ(v.text(Control::LBLpwd1),
            std::string(text::kWaitBefore) + "2" + std::string(text::kWaitAfter));

  // The right password: every wrong attempt reported, the desktop back.
  v.now_ms += 2000;
  r->form.on_tick();
  v.texts[Control::TXTpwd1] = kPassword;
  r->form.on_click(Control::CMDunlocksys);
  EXPECT_EQ(v.boxes.back().text,
            std::string(text::kAttemptsBefore) + "6" + std::string(text::kAttemptsAfter));
  EXPECT_EQ(v.lock(), nullptr);
  EXPECT_FALSE(v.keys_suppressed);
  EXPECT_FALSE(v.watchdog);
  EXPECT_TRUE(r->form.lock_over());

  // The program as it was: the password set, Lock there, the options panel
  // as the user left it.
  EXPECT_TRUE(v.shown(Control::CMDlock));
  EXPECT_TRUE(v.enabled(Control::CMDlock));
  EXPECT_FALSE(v.enabled(Control::CMDset));
  EXPECT_EQ(v.text(Control::TXTmessage), "Go away.");
  EXPECT_TRUE(v.checked(Control::CHKmessage));
  EXPECT_TRUE(v.checked(Control::OPTreboot));
  EXPECT_FALSE(v.checked(Control::OPTnone));
  EXPECT_EQ(v.slider, 7);
  EXPECT_TRUE(v.enabled(Control::Slider1));
  EXPECT_EQ(v.text(Control::OPTreboot), "Reboot after 7 minutes.");
  EXPECT_EQ(v.swatch, 0x00336699u);
  EXPECT_EQ(v.chosen_color, 0x00336699u);
  EXPECT_EQ(v.chosen_file, "C:\\cat.bmp");
  const SecretText typed(kPassword);
  EXPECT_TRUE(r->form.state().password.matches(v, typed.bytes()));
}

// The record keeps up with the lock: handed over at Lock and again at each
// wrong attempt, before its message waits for an OK.
TEST_F(Lost, TheRecordFollowsEachWrongAttempt) {
  const auto before = decode(w.watchdog_record);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->failed_attempts, 5);
  EXPECT_EQ(before->wrong_in_a_row, 5u);
  w.while_box_open = [&] {
    const auto during = decode(w.watchdog_record);
    ASSERT_TRUE(during);
    EXPECT_EQ(during->failed_attempts, 6);
  };
  w.now_ms += 1000;
  attempt("wrong again");
  EXPECT_EQ(form.state().failedAttempts, 6);
}

// Time passes between the loss and the new start: the countdown has run on
// (an action that fell due comes at the next tick), and a wait from another
// process is never longer than the schedule's longest.
TEST_F(Lost, TheCountdownRanOnAndAWaitIsBounded) {
  const int countdown = form.state().countdown;
  ASSERT_GT(countdown, 10);
  EXPECT_EQ(resume(5000)->form.state().countdown, countdown - 5);
  EXPECT_EQ(resume(3'600'000)->form.state().countdown, 1);

  LockRecord r = *decode(w.watchdog_record);
  r.wait_until_ms = w.now_ms + 3'600'000;
  Resumed back;
  back.w.now_ms = w.now_ms;
  back.form.on_resume(r);
  EXPECT_EQ(back.w.text(Control::LBLpwd1),
            std::string(text::kWaitBefore) + "30" + std::string(text::kWaitAfter));
}

// A picture file that no longer loads leaves the cover without it, with no
// message over the lock, and the record no longer names it.
TEST_F(Lost, APictureThatNoLongerLoadsIsLeftOut) {
  LockRecord r = *decode(w.watchdog_record);
  Resumed back;
  back.w.unreadable_files.insert(r.lock_picture);
  back.form.on_resume(r);
  ASSERT_NE(back.w.lock(), nullptr);
  EXPECT_TRUE(back.w.lock()->shown);
  EXPECT_EQ(back.w.lock()->picture, "");
  EXPECT_TRUE(back.w.boxes.empty());
  EXPECT_EQ(decode(back.w.watchdog_record)->lock_picture, "");
}

// FRMmain as the user sees it: each control's text, whether it is shown,
// enabled, checked and focused, the slider, the swatch and the window.
std::vector<std::string> seen(const FakeWorld& w) {
  std::vector<std::string> lines;
  for (int i = 0; i < kControlCount; ++i) {
    const auto c = static_cast<Control>(i);
    lines.push_back(std::string(control_name(c)) + " \"" + w.text(c) + "\"" +
                    (w.hidden.count(c) ? " hidden" : "") +
                    (w.disabled.count(c) ? " disabled" : "") +
                    (w.checks.count(c) ? " checked" : "") + (w.focused == c ? " focused" : ""));
  }
  lines.push_back("slider " + std::to_string(w.slider) + ", swatch " + std::to_string(w.swatch));
  lines.push_back("FRMmain " + std::to_string(w.width_) + "x" + std::to_string(w.height_) + " at " +
                  std::to_string(w.left_) + "," + std::to_string(w.top_) +
                  (w.window_visible ? " shown" : " hidden") + (w.on_top ? " on top" : ""));
  return lines;
}

// The lines of `lost` that `back` shows otherwise, each with what it shows.
std::vector<std::string> differences(const FakeWorld& lost, const FakeWorld& back) {
  const std::vector<std::string> a = seen(lost), b = seen(back);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) out.push_back(a[i] + " -> " + b[i]);
  return out;
}

// How the user left FRMmain before Lock: nothing touched, or halfway
// through (a Test passed but no password set, an action chosen with the
// slider never moved, a message typed and not applied), or options applied.
struct LeftCase {
  const char* name;
  bool tested, logoff, moved, typed, applied, dragged;
};
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class LeftAsItWas : public Rig, public testing::WithParamInterface<LeftCase> {};

TEST_P(LeftAsItWas, EveryControlComesBackAsTheLostOneHadIt) {
  const LeftCase& c = GetParam();
  FakeWorld v;
  MainForm back{v, v, v, v, v, v, v, v, v};
  w.swatch = v.swatch = kBlack;  // as the window makes PICcolor
  start(kPassword);
  if (c.tested) {
    w.texts[Control::TXTpwd1] = w.texts[Control::TXTpwd2] = "newer";
    click(Control::CMDtest);
  }
  click(Control::CMDoptions);
  if (c.logoff) select(Control::OPTlogoff);
  if (c.moved) move_slider(12);
  if (c.typed) {
    w.texts[Control::TXTmessage] = "Typed.";
    form.on_change(Control::TXTmessage);
  }
  if (c.applied) click(Control::CMDapply);
  click(Control::CMDoptions);
  if (c.dragged) {  // by its caption, elsewhere on the screen
    w.left_ = 300;
    w.top_ = 60;
  }
  click(Control::CMDlock);
  w.lock_events->on_background_click();  // the prompt up

  v.now_ms = w.now_ms;
  back.on_resume(*decode(w.watchdog_record));
  v.lock_events->on_background_click();
  EXPECT_EQ(differences(w, v), std::vector<std::string>{}) << "locked";

  w.texts[Control::TXTpwd1] = v.texts[Control::TXTpwd1] = kPassword;
  click(Control::CMDunlocksys);
  back.on_click(Control::CMDunlocksys);
  ASSERT_TRUE(form.lock_over() && back.lock_over());
  EXPECT_EQ(differences(w, v), std::vector<std::string>{}) << "unlocked";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftAsItWas,
    testing::Values(LeftCase{"untouched", false, false, false, false, false, false},
                    LeftCase{"halfway", true, true, false, true, false, true},
                    LeftCase{"moved_not_applied", false, true, true, false, false, false},
                    LeftCase{"applied", true, true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A record without a password locks nothing: a lock that no text opens would
// be worse than none.
TEST(Resume, NoPasswordNoLock) {
  FakeWorld w;
  MainForm form{w, w, w, w, w, w, w, w, w};
  form.on_resume(LockRecord{});
  EXPECT_FALSE(w.lock() && w.lock()->shown);
  EXPECT_FALSE(w.watchdog);
  EXPECT_TRUE(form.lock_over());
}

}  // namespace
}  // namespace holdrim::unit
