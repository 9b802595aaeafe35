// The records the program leaves in the system's event log, and the message
// table (resources/events.mc) that gives each one its text.
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "logic/texts.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

using Ids = std::vector<EventId>;

// Each message of the table: its severity and how many inserts it takes.
struct Message {
  std::string severity;
  int inserts = 0;
};
std::map<int, Message> messages() {
  std::ifstream in(HOLDRIM2_EVENT_MESSAGES);
  std::stringstream text;
  text << in.rdbuf();
  const std::string mc = text.str();
  std::map<int, Message> out;
  const std::regex entry(
      R"(MessageId=(\d+)\s+Severity=(\w+)[\s\S]*?Language=English\n([\s\S]*?)\n\.\n)");
  for (std::sregex_iterator it(mc.begin(), mc.end(), entry), end; it != end; ++it) {
    Message m{(*it)[2], 0};
    const std::string body = (*it)[3];
    const std::regex insert(R"(%(\d))");
    for (std::sregex_iterator i(body.begin(), body.end(), insert); i != end; ++i)
      m.inserts = std::max(m.inserts, std::stoi((*i)[1]));
    out[std::stoi((*it)[1])] = m;
  }
  return out;
}

// Every record reported has its message, of its severity, with as many
// inserts as the message shows.
void expect_in_the_table(const std::vector<EventRecord>& records) {
  static const std::map<int, Message> table = messages();
  ASSERT_FALSE(table.empty()) << HOLDRIM2_EVENT_MESSAGES;
  for (const EventRecord& r : records) {
    const int id = static_cast<int>(r.id);
    ASSERT_TRUE(table.count(id)) << id;
    const char* names[] = {"Informational", "Warning", "Error"};
    EXPECT_EQ(table.at(id).severity, names[static_cast<int>(severity(r.id))]) << id;
    EXPECT_EQ(table.at(id).inserts, static_cast<int>(r.inserts.size())) << id;
  }
}

TEST(EventTable, HoldsEveryIdInTheProgramsOwnRange) {
  const auto table = messages();
  EXPECT_EQ(table.size(), 17u);
  for (const auto& [id, m] : table) {
    EXPECT_GE(id, 2100);
    EXPECT_LT(id, 2200);  // never Windows' own lock events, 4800 to 4803
  }
}

class Events : public Rig {
 protected:
  void SetUp() override { start("pw"); }
  void TearDown() override { expect_in_the_table(w.events); }
};

TEST_F(Events, ALockAWrongAttemptAndTheUnlockAreRecordedWithoutWhatWasTyped) {
  click(Control::CMDlock);
  attempt("my guess");
  attempt("my guess 2");
  attempt("pw");
  EXPECT_EQ(w.events, (std::vector<EventRecord>{{EventId::kLocked, {}},
                                                {EventId::kWrongPassword, {"1", "1"}},
                                                {EventId::kWrongPassword, {"2", "2"}},
                                                {EventId::kUnlocked, {"2"}}}));
  // The count goes on at the next lock; the in-a-row count starts again.
  click(Control::CMDlock);
  attempt("x");
  EXPECT_EQ(w.events.back(), (EventRecord{EventId::kWrongPassword, {"3", "1"}}));
  // Recorded before the box that waits for its OK.
  EXPECT_TRUE(before("lock.show", "hide"));
}

TEST_F(Events, AGuessingWaitIsRecordedWhenItStarts) {
  click(Control::CMDlock);
  for (int i = 0; i < 6; ++i) {
    attempt("x");
    w.now_ms += 60'000;
  }
  std::vector<EventRecord> waits;
  for (const EventRecord& r : w.events)
    if (r.id == EventId::kGuessingWait) waits.push_back(r);
  // The fifth wrong one in a row starts the first wait, the sixth the next.
  EXPECT_EQ(waits, (std::vector<EventRecord>{{EventId::kGuessingWait, {"1"}},
                                             {EventId::kGuessingWait, {"2"}}}));
}

TEST_F(Events, TimedAndImmediateLogoffAndRebootAreRecordedArmedAndAsked) {
  click(Control::CMDoptions);
  select(Control::OPTlogoff);
  move_slider(2);
  click(Control::CMDok);
  EXPECT_EQ(w.take_event_ids(), (Ids{EventId::kTimedLogoffArmed}));
  ticks(120);
  EXPECT_EQ(w.session_requests, (std::vector<std::string>{"log_off"}));
  click(Control::CMDoptions);
  select(Control::OPTreboot);
  press(Control::CMDapply);
  w.answers = {kAnswerYes, kAnswerYes};
  click(Control::CMDlogoff);
  click(Control::CMDreboot);
  EXPECT_EQ(w.events, (std::vector<EventRecord>{{EventId::kTimedLogoffAsked, {}},
                                                {EventId::kTimedRebootArmed, {"2"}},
                                                {EventId::kLogoffAsked, {}},
                                                {EventId::kRebootAsked, {}}}));
}

TEST_F(Events, AWatchdogLostWhileLockedIsRecordedOnceALossWithHow) {
  click(Control::CMDlock);
  w.events.clear();
  w.kill_watchdog();
  form.on_watchdog_ended();
  EXPECT_EQ(w.events, (std::vector<EventRecord>{
                          {EventId::kWatchdogLost, {std::string(event_text::kWatchdogEnded)}},
                          {EventId::kWatchdogRestarted, {}}}));
  // One frozen is ended for its silence, recorded so.
  ticks(1);  // seen running
  w.events.clear();
  w.watchdog_frozen = true;
  for (int i = 0; i < 12; ++i) {
    w.now_ms += 1000;
    ticks(1);
  }
  ASSERT_FALSE(w.events.empty());
  EXPECT_EQ(w.events.front(),
            (EventRecord{EventId::kWatchdogLost, {std::string(event_text::kWatchdogSilent)}}));
  // The third loss within a minute (one the system will not start again)
  // spends the restart budget: recorded, and nothing more is started.
  ticks(1);  // seen running
  w.events.clear();
  w.watchdog_starts = false;
  w.kill_watchdog();
  ticks(3);
  EXPECT_EQ(w.events,
            (std::vector<EventRecord>{
                {EventId::kWatchdogLost, {std::string(event_text::kWatchdogEnded)}},
                {EventId::kRestartBudgetSpent,
                 {std::to_string(kLossesAtMost), std::to_string(kLossWindowMs / 1000)}}}));
}

struct HandOff {
  const char* name;
  std::function<void(FakeWorld&, MainForm&)> cause;
  std::string_view reason;
};
void PrintTo(const HandOff& h, std::ostream* os) { *os << h.name; }

class HandedOver : public Events, public testing::WithParamInterface<HandOff> {};

TEST_P(HandedOver, EachHandOffToTheSystemsLockIsRecordedWithItsReason) {
  click(Control::CMDlock);
  w.events.clear();
  GetParam().cause(w, form);
  EXPECT_EQ(
      w.events,
      (std::vector<EventRecord>{{EventId::kHandedToSystemLock, {std::string(GetParam().reason)}}}));
  EXPECT_GE(w.system_locks, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandedOver,
                         testing::Values(HandOff{"fight",
                                                 [](FakeWorld& w, MainForm& f) {
                                                   for (int round = 0; round < 4; ++round) {
                                                     w.lock()->in_front = false;
                                                     f.on_tick();
                                                   }
                                                 },
                                                 event_text::kFight},
                                         HandOff{"shape",
                                                 [](FakeWorld& w, MainForm& f) {
                                                   w.lock_shape_kept = false;
                                                   f.on_tick();
                                                   f.on_tick();
                                                 },
                                                 event_text::kShapeLost},
                                         HandOff{"not_painted",
                                                 [](FakeWorld& w, MainForm& f) {
                                                   w.lock_paints = false;
                                                   f.on_tick();
                                                 },
                                                 text::kCoverNotPainted},
                                         HandOff{"other_desktop",
                                                 [](FakeWorld& w, MainForm& f) {
                                                   w.default_desktop_input = false;
                                                   f.on_desktop_switch();
                                                   f.on_desktop_switch();
                                                 },
                                                 event_text::kOtherDesktop}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim::unit
