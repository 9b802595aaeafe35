// What holds the lock beyond the cover: the key filter of the keyboard hook,
// when the hook is on, what a fault handler is told, and the answer to a
// switch of the input desktop.
#include "logic/key_filter.h"
#include "tests/unit/rig.h"

namespace holdrim::unit {
namespace {

// ---- The key filter ----

constexpr int kA = 'A', kD = 'D', kQ = 'Q', kR = 'R', k2 = '2', kE = 'E';
constexpr int kBack = 0x08, kReturn = 0x0D, kOem102 = 0xE2;

// One step of a key sequence: the key, down or up, whether it is held, and
// the layout switch it asks of the program.
struct Step {
  int key;
  bool down;
  bool held;
  LayoutSwitch layout = LayoutSwitch::kNone;
};
Step dn(int key, bool held) { return {key, true, held}; }
Step up(int key, bool held) { return {key, false, held}; }
// A down held back that switches the layout.
Step sw(int key, LayoutSwitch layout) { return {key, true, true, layout}; }

struct FilterCase {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class Filter : public testing::TestWithParam<FilterCase> {};

TEST_P(Filter, HoldsExactlyTheTaskSwitchingKeys) {
  KeyFilter filter;
  int i = 0;
  for (const Step& s : GetParam().steps) {
    const KeyVerdict verdict = filter.judge({s.key, s.down});
    EXPECT_EQ(verdict, (KeyVerdict{s.held, s.layout}))
        << "step " << i << ": key 0x" << std::hex << s.key << (s.down ? " down" : " up");
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Filter,
    testing::Values(
        // Passed.
        FilterCase{"letters_digits_and_editing_keys",
                   {dn(kA, false), up(kA, false), dn(k2, false), up(k2, false), dn(kBack, false),
                    up(kBack, false), dn(kReturn, false), up(kReturn, false)}},
        FilterCase{
            "shifted_letter",
            {dn(vk::kLeftShift, false), dn(kA, false), up(kA, false), up(vk::kLeftShift, false)}},
        FilterCase{"tab_and_shift_tab_in_the_prompt",
                   {dn(vk::kTab, false), up(vk::kTab, false), dn(vk::kRightShift, false),
                    dn(vk::kTab, false), up(vk::kTab, false), up(vk::kRightShift, false)}},
        FilterCase{"ctrl_tab",
                   {dn(vk::kLeftControl, false), dn(vk::kTab, false), up(vk::kTab, false),
                    up(vk::kLeftControl, false)}},
        FilterCase{
            "alt_access_key_of_unlock",
            {dn(vk::kLeftMenu, false), dn('U', false), up('U', false), up(vk::kLeftMenu, false)}},
        FilterCase{"escape_alone", {dn(vk::kEscape, false), up(vk::kEscape, false)}},
        // AltGr is Ctrl+Alt on many layouts: @ (AltGr+Q), euro (AltGr+E),
        // | (AltGr+<), and Ctrl+Alt+Q as Wine delivers it.
        FilterCase{"altgr_characters",
                   {dn(vk::kLeftControl, false), dn(vk::kRightMenu, false), dn(kQ, false),
                    up(kQ, false), dn(kE, false), up(kE, false), dn(kOem102, false),
                    up(kOem102, false), up(vk::kRightMenu, false), up(vk::kLeftControl, false)}},
        FilterCase{"ctrl_alt_letter_generic_codes",
                   {dn(vk::kControl, false), dn(vk::kMenu, false), dn(kQ, false), up(kQ, false),
                    up(vk::kMenu, false), up(vk::kControl, false)}},
        // Held.
        FilterCase{"alt_tab_twice_then_release",
                   {dn(vk::kLeftMenu, false), dn(vk::kTab, true), up(vk::kTab, true),
                    dn(vk::kTab, true), up(vk::kTab, true), up(vk::kLeftMenu, false),
                    dn(vk::kTab, false), up(vk::kTab, false)}},
        FilterCase{"alt_shift_tab",
                   {dn(vk::kLeftMenu, false), dn(vk::kLeftShift, false), dn(vk::kTab, true),
                    up(vk::kTab, true), up(vk::kLeftShift, false), up(vk::kLeftMenu, false)}},
        FilterCase{"right_alt_tab",
                   {dn(vk::kRightMenu, false), dn(vk::kTab, true), up(vk::kTab, true),
                    up(vk::kRightMenu, false)}},
        FilterCase{"ctrl_alt_tab_the_switcher_that_stays",
                   {dn(vk::kLeftControl, false), dn(vk::kLeftMenu, false), dn(vk::kTab, true),
                    up(vk::kTab, true), up(vk::kLeftMenu, false), up(vk::kLeftControl, false)}},
        // The generic Alt and Ctrl codes, which a program may inject instead
        // of the sided ones, hold and let go the same.
        FilterCase{"alt_tab_generic_codes",
                   {dn(vk::kMenu, false), dn(vk::kTab, true), up(vk::kTab, true),
                    up(vk::kMenu, false), dn(vk::kTab, false), up(vk::kTab, false)}},
        FilterCase{"ctrl_esc_generic_codes",
                   {dn(vk::kControl, false), dn(vk::kEscape, true), up(vk::kEscape, true),
                    up(vk::kControl, false), dn(vk::kEscape, false), up(vk::kEscape, false)}},
        FilterCase{"alt_esc",
                   {dn(vk::kLeftMenu, false), dn(vk::kEscape, true), up(vk::kEscape, true),
                    up(vk::kLeftMenu, false)}},
        FilterCase{"ctrl_esc",
                   {dn(vk::kRightControl, false), dn(vk::kEscape, true), up(vk::kEscape, true),
                    up(vk::kRightControl, false), dn(vk::kEscape, false), up(vk::kEscape, false)}},
        FilterCase{"ctrl_shift_esc",
                   {dn(vk::kLeftControl, false), dn(vk::kLeftShift, false), dn(vk::kEscape, true),
                    up(vk::kEscape, true), up(vk::kLeftShift, false), up(vk::kLeftControl, false)}},
        FilterCase{"windows_keys_alone",
                   {dn(vk::kLeftWin, true), up(vk::kLeftWin, true), dn(vk::kRightWin, true),
                    up(vk::kRightWin, true)}},
        FilterCase{"win_d_win_r_win_tab",
                   {dn(vk::kLeftWin, true), dn(kD, true), up(kD, true), dn(kR, true), up(kR, true),
                    dn(vk::kTab, true), up(vk::kTab, true), up(vk::kLeftWin, true), dn(kD, false),
                    up(kD, false)}},
        FilterCase{"win_ctrl_d_new_desktop",
                   {dn(vk::kRightWin, true), dn(vk::kLeftControl, true), dn(kD, true), up(kD, true),
                    up(vk::kLeftControl, true), up(vk::kRightWin, true)}},
        // A modifier pressed before the Windows key passed and comes up passed.
        FilterCase{"ctrl_then_win_then_letter",
                   {dn(vk::kLeftControl, false), dn(vk::kLeftWin, true), dn(kD, true), up(kD, true),
                    up(vk::kLeftWin, true), up(vk::kLeftControl, false)}},
        // The Windows key comes up while a letter is still down: the letter's
        // up goes as its down went, and what follows passes again.
        FilterCase{"windows_key_released_while_a_key_is_held",
                   {dn(vk::kLeftWin, true), dn(kD, true), up(vk::kLeftWin, true),
                    dn(kD, true) /* auto-repeat */, up(kD, true), dn(kA, false), up(kA, false)}},
        // The letter was down before the Windows key: its up passes.
        FilterCase{"letter_down_before_the_windows_key",
                   {dn(kA, false), dn(vk::kLeftWin, true), up(kA, false), up(vk::kLeftWin, true)}},
        // Both Alt keys: Tab is held until the last one is up.
        FilterCase{"one_of_two_alt_keys_released",
                   {dn(vk::kLeftMenu, false), dn(vk::kRightMenu, false), up(vk::kLeftMenu, false),
                    dn(vk::kTab, true), up(vk::kTab, true), up(vk::kRightMenu, false),
                    dn(vk::kTab, false)}},
        // An up the filter never saw go down (pressed before the hook came):
        // passed, so the system's idea of the keys stays right.
        FilterCase{"lone_ups",
                   {up(vk::kLeftWin, false), up(vk::kLeftMenu, false), dn(vk::kTab, false)}},
        FilterCase{"codes_out_of_range_pass", {dn(-1, false), dn(300, false), up(300, false)}},
        // The layout's switches. Alt+Shift and Ctrl+Shift, either order,
        // either side, pass whole: the system makes the switch the user set.
        FilterCase{"alt_shift_and_shift_alt_pass",
                   {dn(vk::kLeftMenu, false), dn(vk::kLeftShift, false), up(vk::kLeftShift, false),
                    up(vk::kLeftMenu, false), dn(vk::kRightShift, false), dn(vk::kMenu, false),
                    up(vk::kMenu, false), up(vk::kRightShift, false)}},
        FilterCase{
            "ctrl_shift_pass",
            {dn(vk::kLeftControl, false), dn(vk::kShift, false), up(vk::kShift, false),
             up(vk::kLeftControl, false), dn(vk::kRightShift, false), dn(vk::kRightControl, false),
             up(vk::kRightControl, false), up(vk::kRightShift, false)}},
        FilterCase{"space_alone_and_with_shift_pass",
                   {dn(vk::kSpace, false), up(vk::kSpace, false), dn(vk::kLeftShift, false),
                    dn(vk::kSpace, false), up(vk::kSpace, false), up(vk::kLeftShift, false)}},
        // Win+Space, held and made by the program, once a press: not again
        // by auto-repeat, again by the next press while Win stays down.
        FilterCase{
            "win_space_next_layout",
            {dn(vk::kLeftWin, true), sw(vk::kSpace, LayoutSwitch::kNext), dn(vk::kSpace, true),
             up(vk::kSpace, true), sw(vk::kSpace, LayoutSwitch::kNext), up(vk::kSpace, true),
             up(vk::kLeftWin, true), dn(vk::kSpace, false), up(vk::kSpace, false)}},
        FilterCase{"right_win_shift_space_previous_layout",
                   {dn(vk::kRightWin, true), dn(vk::kRightShift, true),
                    sw(vk::kSpace, LayoutSwitch::kPrevious), up(vk::kSpace, true),
                    up(vk::kRightShift, true), up(vk::kRightWin, true)}},
        // Shift first, then Win: Shift passed, the switch goes back.
        FilterCase{"shift_then_win_space_previous_layout",
                   {dn(vk::kLeftShift, false), dn(vk::kLeftWin, true),
                    sw(vk::kSpace, LayoutSwitch::kPrevious), up(vk::kSpace, true),
                    up(vk::kLeftWin, true), up(vk::kLeftShift, false)}},
        FilterCase{"win_ctrl_space_and_win_alt_space_switch_nothing",
                   {dn(vk::kLeftWin, true), dn(vk::kLeftControl, true), dn(vk::kSpace, true),
                    up(vk::kSpace, true), up(vk::kLeftControl, true), dn(vk::kLeftMenu, true),
                    dn(vk::kSpace, true), up(vk::kSpace, true), up(vk::kLeftMenu, true),
                    up(vk::kLeftWin, true)}},
        // Space down before Win: its up passes, and switches nothing.
        FilterCase{"space_down_before_the_windows_key",
                   {dn(vk::kSpace, false), dn(vk::kLeftWin, true), dn(vk::kSpace, false),
                    up(vk::kSpace, false), up(vk::kLeftWin, true)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilterReset, TakesTheKeysDownFromTheKeyboardsState) {
  KeyFilter filter;
  filter.hold({vk::kLeftMenu, true});
  filter.hold({vk::kLeftWin, true});
  filter.reset();
  EXPECT_FALSE(filter.hold({vk::kTab, true}));
  EXPECT_FALSE(filter.hold({kD, true}));

  // Alt still down from the access key that locked.
  std::bitset<256> down;
  down.set(vk::kLeftMenu);
  filter.reset(down);
  EXPECT_TRUE(filter.hold({vk::kTab, true}));
  EXPECT_TRUE(filter.hold({vk::kTab, false}));
  EXPECT_FALSE(filter.hold({vk::kLeftMenu, false}));  // its down passed before the hook
  EXPECT_FALSE(filter.hold({vk::kTab, true}));
}

// ---- When the keys are held back ----

enum class Act { Lock, Unlock, Disable, Enable, Ok, Apply, Wrong };
struct HookCase {
  const char* name;
  std::vector<Act> acts;
  bool held;        // the hook is on at the end
  bool lock_shown;  // what a fault handler would be told
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class HookWhen : public Rig, public testing::WithParamInterface<HookCase> {
 protected:
  void SetUp() override { start("pw"); }
};

TEST_P(HookWhen, OnExactlyWhileShownOrBetweenDisableAndEnable) {
  for (Act a : GetParam().acts) {
    switch (a) {
      case Act::Lock:
        click(Control::CMDlock);
        break;
      case Act::Unlock:
        w.lock_events->on_background_click();
        attempt("pw");
        break;
      case Act::Wrong:
        w.lock_events->on_background_click();
        attempt("nope");
        break;
      case Act::Disable:
        press(Control::CMDd);
        break;
      case Act::Enable:
        press(Control::CMDe);
        break;
      case Act::Ok:
        press(Control::CMDok);
        break;
      case Act::Apply:
        press(Control::CMDapply);
        break;
    }
  }
  EXPECT_EQ(w.task_keys_held, GetParam().held);
  EXPECT_EQ(w.lock_shown, GetParam().lock_shown);
  // The accessibility hotkeys are off exactly while locked, Disable or not.
  EXPECT_EQ(w.hotkeys_off, GetParam().lock_shown);
  EXPECT_EQ(count("hotkeys off") - count("hotkeys on"), GetParam().lock_shown ? 1 : 0);
  // The hook is switched only on a change.
  EXPECT_LE(count("hook on") - count("hook off"), 1);
  EXPECT_GE(count("hook on") - count("hook off"), 0);
}

using A = Act;
INSTANTIATE_TEST_SUITE_P(
    Table, HookWhen,
    testing::Values(HookCase{"started", {}, false, false},
                    HookCase{"locked", {A::Lock}, true, true},
                    HookCase{"wrong_password", {A::Lock, A::Wrong}, true, true},
                    HookCase{"unlocked", {A::Lock, A::Unlock}, false, false},
                    HookCase{"ok_hidden_lock_screen", {A::Ok}, false, false},
                    HookCase{"apply_hidden_lock_screen", {A::Apply}, false, false},
                    HookCase{"apply_then_lock", {A::Apply, A::Lock}, true, true},
                    HookCase{"disable", {A::Disable}, true, false},
                    HookCase{"disable_enable", {A::Disable, A::Enable}, false, false},
                    HookCase{
                        "disable_twice_enable", {A::Disable, A::Disable, A::Enable}, false, false},
                    HookCase{"disable_lock_unlock", {A::Disable, A::Lock, A::Unlock}, false, false},
                    HookCase{"lock_enable_stays", {A::Lock, A::Enable}, true, true},
                    HookCase{"relock", {A::Lock, A::Unlock, A::Lock}, true, true},
                    HookCase{"disable_apply", {A::Disable, A::Apply}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys are held once the cover is there to take them.
TEST_F(Rig, TheHookComesOnAfterTheCoverIsShown) {
  start("pw");
  click(Control::CMDlock);
  EXPECT_TRUE(before("lock.show", "hook on"));
}

// ---- The hook made again after a stall ----

// Ticks of TMRend, each so many ms after the one before (the first after the
// step that started them); the hook is made again after each tick that came
// more than 1.2 s after the one before, while the keys are held, and never
// otherwise.
struct StallCase {
  const char* name;
  bool locked;  // Lock, else Ok (the timer then runs unlocked)
  std::vector<std::uint64_t> gaps;
  int remakes;
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class Stall : public Rig, public testing::WithParamInterface<StallCase> {};

TEST_P(Stall, TheHookIsMadeAgainAfterEachLateTick) {
  start("pw");
  if (GetParam().locked)
    click(Control::CMDlock);
  else
    press(Control::CMDok);
  for (std::uint64_t gap : GetParam().gaps) {
    w.now_ms += gap;
    form.on_tick();
  }
  EXPECT_EQ(w.hook_remakes, GetParam().remakes);
  EXPECT_EQ(w.task_keys_held, GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Stall,
    testing::Values(StallCase{"steady", true, {1000, 1000, 1000, 1000}, 0},
                    StallCase{"late_within_a_fifth", true, {1000, 1200, 900, 1100}, 0},
                    StallCase{"stalled_once", true, {1000, 1201, 1000}, 1},
                    StallCase{"stalled_before_the_first_tick", true, {4000, 1000}, 1},
                    StallCase{"stalled_twice", true, {3000, 1000, 1000, 10000}, 2},
                    StallCase{"unlocked_never", false, {1000, 5000, 60000}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The time unlocked between two locks is no stall: the next lock's first
// tick counts from that Lock.
TEST_F(Rig, AnUnlockedWhileIsNoStall) {
  start("pw");
  click(Control::CMDlock);
  w.now_ms += 1000;
  form.on_tick();
  w.lock_events->on_background_click();
  attempt("pw");
  w.now_ms += 600'000;
  click(Control::CMDlock);
  w.now_ms += 1000;
  form.on_tick();
  EXPECT_EQ(w.hook_remakes, 0);
  EXPECT_TRUE(w.task_keys_held);
}

// ---- Desktop switches while locked ----

class DesktopSwitch : public Rig {
 protected:
  void SetUp() override { start("pw"); }
  // One check: on the second's tick, or on the system's event.
  void unlock() {
    ASSERT_NE(w.lock_events, nullptr) << "no lock screen to unlock";
    w.lock_events->on_background_click();
    attempt("pw");
  }
  void check(bool default_has_input, bool by_event) {
    w.default_desktop_input = default_has_input;
    if (by_event)
      form.on_desktop_switch();
    else
      form.on_tick();
  }
};

TEST_F(DesktopSwitch, UnlockedNothingIsLockedWhateverTheDesktop) {
  press(Control::CMDok);  // the timer runs unlocked too
  check(false, false);
  check(false, true);
  check(true, true);
  EXPECT_EQ(w.system_locks, 0);
}

TEST_F(DesktopSwitch, AwayWhileLockedLocksOnceWhenTheSystemLockWorks) {
  w.lock_workstation_works = true;
  click(Control::CMDlock);
  check(true, false);
  EXPECT_EQ(w.system_locks, 0);
  check(false, true);   // the event
  check(false, false);  // then the ticks while away
  check(false, false);
  check(true, false);
  EXPECT_EQ(w.system_locks, 1);
  // Away again later: locked again.
  check(false, false);
  EXPECT_EQ(w.system_locks, 2);
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_TRUE(w.task_keys_held);
}

// Where the system tells of each switch, the tick does not look on its own.
TEST_F(DesktopSwitch, WithTheSystemsEventOnlyTheEventIsHeard) {
  w.desktop_switch_events = true;
  w.lock_workstation_works = true;
  click(Control::CMDlock);
  check(false, false);
  check(false, false);
  EXPECT_EQ(w.system_locks, 0);
  check(false, true);
  EXPECT_EQ(w.system_locks, 1);
  check(true, true);
  check(false, true);
  EXPECT_EQ(w.system_locks, 2);
}

TEST_F(DesktopSwitch, AFailedSystemLockIsTriedOnceMoreWhenTheDefaultDesktopIsBack) {
  click(Control::CMDlock);
  check(false, false);
  check(false, true);
  EXPECT_EQ(w.system_locks, 1);
  check(true, false);
  EXPECT_EQ(w.system_locks, 2);
  // Failed again (as under Wine, where it always does): simply locked.
  check(true, false);
  check(true, true);
  EXPECT_EQ(w.system_locks, 2);
  ASSERT_NE(w.lock(), nullptr);
  EXPECT_TRUE(w.lock()->shown);
  EXPECT_FALSE(w.ended);
  unlock();
  EXPECT_FALSE(form.lock_screen().exists());
}

TEST_F(DesktopSwitch, AfterTheUnlockAPendingRetryIsForgotten) {
  click(Control::CMDlock);
  check(false, false);
  w.default_desktop_input = true;
  unlock();
  check(true, true);
  EXPECT_EQ(w.system_locks, 1);
}

// Each Lock starts afresh: a retry left pending by the last one is not made,
// and a desktop that was away at its unlock counts as a new switch.
TEST_F(DesktopSwitch, TheNextLockForgetsTheLastOnesRetry) {
  click(Control::CMDlock);
  check(false, false);  // the system's lock fails: a retry is pending
  unlock();             // before the default desktop had the input again
  click(Control::CMDlock);
  check(true, false);
  EXPECT_EQ(w.system_locks, 1);
}

TEST_F(DesktopSwitch, AwayAtTheUnlockAndAwayAtTheNextLockLocksAgain) {
  click(Control::CMDlock);
  check(false, false);
  unlock();
  click(Control::CMDlock);
  check(false, false);
  EXPECT_EQ(w.system_locks, 2);
}

// ---- What a fault handler is told ----

TEST_F(Rig, AnEndWhileLockedTellsTheSystemNothingIsShownOrHeldAnyMore) {
  start("pw");
  press(Control::CMDd);
  click(Control::CMDlock);
  EXPECT_TRUE(w.lock_shown);
  form.on_end_session(true);
  EXPECT_FALSE(w.lock_shown);
  EXPECT_FALSE(w.task_keys_held);
  EXPECT_FALSE(w.keys_suppressed);
  EXPECT_FALSE(w.hotkeys_off);
  EXPECT_TRUE(w.ended);
}

}  // namespace
}  // namespace holdrim::unit
