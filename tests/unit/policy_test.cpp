// What an administrator pins by Group Policy: which value holds, what is
// passed over, and what FRMmain and the lock screen show of it.
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "logic/policy.h"
#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

namespace n = policy_name;
constexpr auto kMachine = PolicyScope::kMachine;
constexpr auto kUser = PolicyScope::kUser;

// ---- Which value holds ----

TEST(PolicyOrder, TheMachineWinsThenTheUserAndAValueHeldBadlyIsPassedOver) {
  struct Case {
    const char* what;
    std::optional<PolicyValue> machine, user;
    std::optional<Color> color;
    std::vector<Policy::Ignored> ignored;
  };
  const PolicyValue red{PolicyValue::Kind::kNumber, 0x0000FF, {}};
  const PolicyValue blue{PolicyValue::Kind::kNumber, 0xFF0000, {}};
  const PolicyValue too_big{PolicyValue::Kind::kNumber, 0x01000000, {}};
  const PolicyValue as_text{PolicyValue::Kind::kText, 0, "255"};
  const PolicyValue binary{PolicyValue::Kind::kOther, 0, {}};
  const std::string name(n::kLockColor);
  const Case cases[] = {
      {"neither", {}, {}, {}, {}},
      {"machine alone", red, {}, 0x0000FF, {}},
      {"user alone", {}, blue, 0xFF0000, {}},
      {"both: the machine's", red, blue, 0x0000FF, {}},
      {"machine's out of range", too_big, blue, 0xFF0000, {{name, kMachine}}},
      {"machine's a text", as_text, blue, 0xFF0000, {{name, kMachine}}},
      {"both held badly", binary, too_big, {}, {{name, kMachine}, {name, kUser}}},
  };
  for (const Case& c : cases) {
    FakeWorld w;
    if (c.machine) w.policy_values[{kMachine, name}] = *c.machine;
    if (c.user) w.policy_values[{kUser, name}] = *c.user;
    const Policy p = read_policy(w);
    EXPECT_EQ(p.lock_color, c.color) << c.what;
    EXPECT_EQ(p.ignored, c.ignored) << c.what;
  }
}

TEST(PolicyValues, EachKeepsToItsTypeAndRange) {
  struct Case {
    std::string_view name;
    PolicyValue value;
    bool taken;
  };
  auto number = [](std::uint32_t v) { return PolicyValue{PolicyValue::Kind::kNumber, v, {}}; };
  auto text = [](std::string t) { return PolicyValue{PolicyValue::Kind::kText, 0, std::move(t)}; };
  const Case cases[] = {
      {n::kLockColor, number(0x00FFFFFF), true},
      {n::kShowWrongPasswordMessage, number(0), true},
      {n::kShowWrongPasswordMessage, number(1), true},
      {n::kShowWrongPasswordMessage, number(2), false},
      {n::kOfferTimedLogoff, text("0"), false},
      {n::kLockPicture, text("C:\\Pictures\\lock.bmp"), true},
      {n::kLockPicture, text(""), false},
      {n::kLockPicture, text(std::string(1025, 'x')), false},
      {n::kLockPicture, text("C:\\a\nb.bmp"), false},
      {n::kLockPicture, number(1), false},
      {n::kWrongPasswordMessage, text("Not yours.\r\nCall 555-0100."), true},
      {n::kWrongPasswordMessage, text(std::string(4096, 'x')), true},
      {n::kWrongPasswordMessage, text(std::string(4097, 'x')), false},
      {n::kWrongPasswordMessage, text("tab\there"), false},
      {n::kWatchdogLosses, number(1), true},
      {n::kWatchdogLosses, number(0), false},
      {n::kWatchdogLosses, number(4), false},
      {n::kWatchdogLossSeconds, number(0), false},
      {n::kWatchdogLossSeconds, number(0xFFFFFFFF), false},
  };
  for (const Case& c : cases) {
    FakeWorld w;
    w.policy_values[{kMachine, std::string(c.name)}] = c.value;
    const Policy p = read_policy(w);
    EXPECT_EQ(p.ignored.empty(), c.taken) << c.name << " " << c.value.number << " "
                                          << c.value.text.size();
  }
}

TEST(PolicyValues, TheRestartBudgetTakesEachHalfOnItsOwn) {
  FakeWorld w;
  EXPECT_EQ(read_policy(w).restart_budget(), (RestartBudget{3, 60000}));
  w.pin(kUser, n::kWatchdogLosses, 2);
  EXPECT_EQ(read_policy(w).restart_budget(), (RestartBudget{2, 60000}));
  w.pin(kMachine, n::kWatchdogLossSeconds, 600);
  EXPECT_EQ(read_policy(w).restart_budget(), (RestartBudget{2, 600000}));
}

// Every value the program reads is one the templates set, and every value
// the templates set the program reads, in the range the templates allow.
TEST(PolicyTemplates, NameWhatTheProgramReadsInItsRanges) {
  std::ifstream in(HOLDRIM2_POLICY_TEMPLATE);
  ASSERT_TRUE(in) << HOLDRIM2_POLICY_TEMPLATE;
  std::stringstream admx;
  admx << in.rdbuf();
  const std::string xml = admx.str();
  std::set<std::string> written;
  const std::regex value_name(R"re(valueName="([^"]+)")re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), value_name), end; it != end; ++it)
    written.insert((*it)[1]);
  FakeWorld w;
  read_policy(w);
  EXPECT_EQ(w.policy_names_read, written);

  // Each number's bounds are taken, one past them is not.
  const std::regex decimal(
      R"re(<decimal[^>]*valueName="([^"]+)"[^>]*minValue="(\d+)"[^>]*maxValue="(\d+)")re");
  int decimals = 0;
  for (std::sregex_iterator it(xml.begin(), xml.end(), decimal), end; it != end; ++it, ++decimals) {
    const std::string name = (*it)[1];
    const std::uint32_t least = std::stoul((*it)[2]), most = std::stoul((*it)[3]);
    for (const auto& [value, taken] : std::vector<std::pair<std::uint32_t, bool>>{
             {least, true}, {most, true}, {most + 1, false}}) {
      FakeWorld one;
      one.pin(kMachine, name, value);
      EXPECT_EQ(read_policy(one).ignored.empty(), taken) << name << " " << value;
    }
    if (least > 0) {
      FakeWorld one;
      one.pin(kMachine, name, least - 1);
      EXPECT_FALSE(read_policy(one).ignored.empty()) << name;
    }
  }
  EXPECT_EQ(decimals, 3);
  // A text's longest, as the template lets it be typed, is taken.
  const std::regex text(R"re(<text[^>]*valueName="([^"]+)"[^>]*maxLength="(\d+)")re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), text), end; it != end; ++it) {
    FakeWorld one;
    one.pin(kMachine, std::string((*it)[1]), std::string(std::stoul((*it)[2]), 'x'));
    EXPECT_TRUE(read_policy(one).ignored.empty()) << (*it)[1];
  }
}

// ---- What FRMmain and the lock screen show ----

class Pinned : public Rig {
 protected:
  void pinned_start() {
    start("pw");
    click(Control::CMDoptions);
    w.take();
  }
  void policy_changed() { form.on_policy_changed(); }
};

TEST_F(Pinned, AColourIsTheCoversFromTheFirstLockWhateverTheUserChooses) {
  w.pin(kMachine, n::kLockColor, 0x00336699);
  w.chosen_color = 0x00FFFFFF;
  pinned_start();
  EXPECT_EQ(w.swatch, 0x00336699u);
  EXPECT_FALSE(w.enabled(Control::CMDcolor));
  EXPECT_FALSE(w.enabled(Control::PICcolor));
  click(Control::CMDcolor);  // as another program might press it
  EXPECT_EQ(w.color_chooser_shows, 0);
  click(Control::CMDcancel);  // the user's swatch goes black; the pinned one stays
  EXPECT_EQ(w.swatch, 0x00336699u);

  click(Control::CMDlock);
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_EQ(w.lock()->background, 0x00336699u);
  EXPECT_EQ(w.lock()->picture_background, 0x00336699u);
  EXPECT_TRUE(before("lock.background 0x00336699", "lock.show"));
  attempt("pw");
  // Apply takes the pinned colour too, and the swatch keeps showing it.
  click(Control::CMDoptions);
  press(Control::CMDapply);
  EXPECT_EQ(w.lock()->background, 0x00336699u);
  EXPECT_EQ(w.swatch, 0x00336699u);
}

TEST_F(Pinned, AColourUnpinnedGivesTheUserTheirOwnBack) {
  w.pin(kUser, n::kLockColor, 0x00336699);
  w.chosen_color = 0x00112233;
  pinned_start();
  press(Control::CMDapply);
  w.unpin(kUser, n::kLockColor);
  policy_changed();
  EXPECT_EQ(w.swatch, 0x00112233u);  // the swatch the user's Apply set
  EXPECT_TRUE(w.enabled(Control::CMDcolor));
  EXPECT_TRUE(w.enabled(Control::PICcolor));
  press(Control::CMDapply);
  EXPECT_EQ(w.lock()->background, 0x00112233u);
}

TEST_F(Pinned, AColourPinnedWhileLockedColoursTheCoverAtOnce) {
  pinned_start();
  click(Control::CMDlock);
  w.pin(kMachine, n::kLockColor, 0x000000FF);
  policy_changed();
  EXPECT_EQ(w.lock()->background, 0x000000FFu);
  EXPECT_EQ(w.lock()->picture_background, 0x000000FFu);
  EXPECT_EQ(decode(w.watchdog_record)->lock_color, 0x000000FFu);
}

TEST_F(Pinned, APictureIsLoadedOnceTheCoverIsUpAndAFailureShowsNothingOverTheLock) {
  w.pin(kMachine, n::kLockPicture, "C:\\pinned.bmp");
  w.chosen_file = "C:\\own.bmp";
  pinned_start();
  EXPECT_FALSE(w.enabled(Control::CMDbmp));
  click(Control::CMDlock);
  EXPECT_EQ(w.lock()->picture, "C:\\pinned.bmp");
  EXPECT_TRUE(before("lock.show", "lock.load C:\\pinned.bmp"));
  EXPECT_TRUE(before("watchdog.busy", "lock.load C:\\pinned.bmp"));
  EXPECT_EQ(decode(w.watchdog_record)->lock_picture, "C:\\pinned.bmp");
  attempt("pw");

  w.unreadable_files.insert("C:\\pinned.bmp");
  w.boxes.clear();
  click(Control::CMDlock);
  EXPECT_EQ(w.lock()->loads, 1);
  EXPECT_TRUE(w.boxes.empty());
  EXPECT_TRUE(form.lock_screen().shown());
  // Apply loads the pinned file, not the chosen one, and says when it fails.
  attempt("pw");
  click(Control::CMDoptions);
  w.boxes.clear();
  press(Control::CMDapply);
  EXPECT_EQ(w.boxes, (Boxes{{text::kPictureLoadFailed, style::kStop}}));
  EXPECT_EQ(count("lock.load C:\\own.bmp"), 0);
}

TEST_F(Pinned, AMessageAndItsShowingAnswerAWrongPassword) {
  w.texts[Control::TXTmessage] = "the user's own";
  w.checks.erase(Control::CHKmessage);
  w.pin(kMachine, n::kWrongPasswordMessage, "Property of the lab.");
  w.pin(kUser, n::kShowWrongPasswordMessage, 1u);
  pinned_start();
  EXPECT_EQ(w.text(Control::TXTmessage), "Property of the lab.");
  EXPECT_TRUE(w.checked(Control::CHKmessage));
  EXPECT_FALSE(w.enabled(Control::TXTmessage));
  EXPECT_FALSE(w.enabled(Control::CHKmessage));
  form.on_change(Control::TXTmessage);  // another program's edit
  EXPECT_FALSE(w.enabled(Control::CMDapply));
  click(Control::CMDok);  // stores nothing of the pinned text
  EXPECT_EQ(form.state().wrongPasswordMessage, text::kInitialWrongPasswordMessage);

  click(Control::CMDlock);
  attempt("wrong");
  EXPECT_EQ(w.boxes.back(), (Box{"Property of the lab.", style::kOk}));
  // The user's own text goes to the watchdog, and comes back unpinned.
  EXPECT_EQ(decode(w.watchdog_record)->message_text, "the user's own");
  EXPECT_FALSE(decode(w.watchdog_record)->message_checked);
  w.policy_values.clear();
  policy_changed();
  EXPECT_EQ(w.text(Control::TXTmessage), "the user's own");
  EXPECT_FALSE(w.checked(Control::CHKmessage));
  EXPECT_TRUE(w.enabled(Control::TXTmessage));
  EXPECT_TRUE(w.enabled(Control::CHKmessage));
  EXPECT_FALSE(w.enabled(Control::CMDapply));  // putting it back is no change of the user's
  attempt("wrong");
  EXPECT_EQ(w.boxes.back(), (Box{text::kBuiltInWrongPasswordMessage, style::kOk}));
}

TEST_F(Pinned, ShowingSwitchedOffAnswersWithTheBuiltInTextWhateverTheBox) {
  w.checks.insert(Control::CHKmessage);
  w.pin(kMachine, n::kShowWrongPasswordMessage, 0u);
  pinned_start();
  EXPECT_FALSE(w.checked(Control::CHKmessage));
  w.checks.insert(Control::CHKmessage);  // ticked from outside
  click(Control::CMDlock);
  attempt("wrong");
  EXPECT_EQ(w.boxes.back(), (Box{text::kBuiltInWrongPasswordMessage, style::kOk}));
}

TEST_F(Pinned, ActionsNotOfferedAreDisabledAndDoNothing) {
  w.pin(kMachine, n::kOfferLogoffNow, 0u);
  w.pin(kMachine, n::kOfferRebootNow, 0u);
  w.pin(kUser, n::kOfferTimedLogoff, 0u);
  pinned_start();
  for (Control c : {Control::CMDlogoff, Control::CMDreboot, Control::OPTlogoff})
    EXPECT_FALSE(w.enabled(c)) << control_name(c);
  EXPECT_TRUE(w.enabled(Control::OPTreboot));
  w.answers = {kAnswerYes, kAnswerYes};
  click(Control::CMDlogoff);
  click(Control::CMDreboot);
  EXPECT_TRUE(w.boxes.empty());
  EXPECT_TRUE(w.session_requests.empty());
  // The reboot is still offered, and the slider with it.
  select(Control::OPTreboot);
  EXPECT_TRUE(w.enabled(Control::Slider1));
}

TEST_F(Pinned, ACountdownArmedBeforeItsActionWasTakenAwayAsksForNothing) {
  pinned_start();
  select(Control::OPTlogoff);
  click(Control::CMDok);
  ticks(30);
  w.pin(kMachine, n::kOfferTimedLogoff, 0u);
  policy_changed();
  EXPECT_TRUE(w.checked(Control::OPTnone));
  EXPECT_FALSE(w.checked(Control::OPTlogoff));
  EXPECT_FALSE(w.enabled(Control::OPTlogoff));
  EXPECT_FALSE(w.enabled(Control::Slider1));
  w.checks.insert(Control::OPTlogoff);  // selected from outside all the same
  ticks(60);
  EXPECT_TRUE(w.session_requests.empty());
  // Neither timed action offered: the slider stays disabled whatever is clicked.
  w.pin(kMachine, n::kOfferTimedReboot, 0u);
  policy_changed();
  select(Control::OPTreboot);
  EXPECT_FALSE(w.enabled(Control::Slider1));
  ticks(60);
  EXPECT_TRUE(w.session_requests.empty());
}

TEST_F(Pinned, AProgramStartedAgainShowsThePolicyNotTheRecordsChoice) {
  w.pin(kMachine, n::kOfferTimedReboot, 0u);
  w.pin(kMachine, n::kWrongPasswordMessage, "pinned");
  LockRecord r;
  r.message_text = "own";
  r.action = TimedAction::kReboot;
  r.minutes = 5;
  // A password, as every resumed record holds.
  StoredPassword p;
  ASSERT_TRUE(p.set(w, SecretText(std::string_view("pw")).bytes()));
  r.password = p.kept();
  form.on_resume(r);
  EXPECT_EQ(w.text(Control::TXTmessage), "pinned");
  EXPECT_TRUE(w.checked(Control::OPTnone));
  EXPECT_FALSE(w.checked(Control::OPTreboot));
  EXPECT_EQ(decode(w.watchdog_record)->message_text, "own");
  EXPECT_EQ(decode(w.watchdog_record)->action, TimedAction::kNone);
}

// The budget pinned narrower: the watchdog lost that spends it is not
// replaced, and the record says what was spent.
TEST_F(Pinned, ARestartBudgetPinnedNarrowerStartsNoWatchdogPastIt) {
  struct Case {
    std::uint32_t losses, seconds;
    std::uint64_t apart_ms;
    bool spent;
  };
  for (const Case& c : {Case{1, 60, 0, true}, Case{2, 5, 10'000, false}, Case{2, 5, 1'000, true}}) {
    FakeWorld v;
    MainForm f{v, v, v, v, v, v, v, v, v};
    v.pin(kMachine, n::kWatchdogLosses, c.losses);
    v.pin(kUser, n::kWatchdogLossSeconds, c.seconds);
    v.command_tail = "pw";
    v.answers.push_back(kAnswerYes);
    f.on_load();
    f.on_click(Control::CMDlock);
    for (std::uint32_t i = 0; i < c.losses; ++i) {
      if (i > 0) {
        f.on_tick();  // the new one seen running
        v.now_ms += c.apart_ms;
      }
      v.kill_watchdog();
      f.on_watchdog_ended();
    }
    SCOPED_TRACE(testing::Message() << c.losses << " within " << c.seconds << " s");
    EXPECT_EQ(v.watchdog, !c.spent);
    const bool reported = std::any_of(v.events.begin(), v.events.end(), [&](const EventRecord& r) {
      return r.id == EventId::kRestartBudgetSpent &&
             r.inserts == std::vector<std::string>{std::to_string(c.losses),
                                                   std::to_string(c.seconds)};
    });
    EXPECT_EQ(reported, c.spent);
    EXPECT_TRUE(f.lock_screen().shown());  // spent or not, the lock holds
  }
}

TEST_F(Pinned, NothingPinnedChangesNothingWhenThePolicyIsReadAgain) {
  pinned_start();
  policy_changed();
  EXPECT_TRUE(w.take().empty());
  w.pin(kMachine, n::kLockColor, 0x01000000);  // out of range: as if absent
  policy_changed();
  EXPECT_TRUE(w.take().empty());
  EXPECT_EQ(w.events, (std::vector<EventRecord>{
                          {EventId::kPolicyIgnored,
                           {"LockColor", "HKLM\\Software\\Policies\\Holdrim2"}}}));
}

}  // namespace
}  // namespace holdrim::unit
