// The accessibility hotkeys as the lock switches them: off for the lock, and
// at its end exactly as they were, every feature's other flags untouched.
#include "logic/accessibility_hotkeys.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace holdrim::unit {
namespace {

using Flags = std::array<std::uint32_t, kHotkeyFeatures>;

// The system's flags of the five features, each read or write refused on
// demand, every write counted.
struct FakeFlags final : HotkeyFlags {
  Flags flags{};
  Hotkeys unreadable = 0, unwritable = 0;
  int writes = 0;
  std::optional<std::uint32_t> read(unsigned feature) override {
    if (unreadable & (1u << feature)) return std::nullopt;
    return flags[feature];
  }
  bool write(unsigned feature, std::uint32_t value) override {
    if (unwritable & (1u << feature)) return false;
    ++writes;
    flags[feature] = value;
    return true;
  }
};

// The feature's own "on" bit, the same in all five (SKF_STICKYKEYSON,
// FKF_FILTERKEYSON, TKF_TOGGLEKEYSON, MKF_MOUSEKEYSON, HCF_HIGHCONTRASTON).
constexpr std::uint32_t kOn = 0x1;

struct FlagsCase {
  const char* name;
  Flags before;  // Sticky, Filter, Toggle, Mouse, High Contrast
};
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class HotkeysSwitched : public testing::TestWithParam<FlagsCase> {};

TEST_P(HotkeysSwitched, OffWhileLockedAndBackExactlyAsTheyWere) {
  FakeFlags system;
  system.flags = GetParam().before;
  Hotkeys had = 0;
  for (unsigned i = 0; i < kHotkeyFeatures; ++i)
    if (system.flags[i] & kHotkeyActive) had |= 1u << i;

  HotkeysSwitchedOff kept;
  kept.switch_off(system);
  EXPECT_EQ(kept.noted(), had);
  for (unsigned i = 0; i < kHotkeyFeatures; ++i)
    EXPECT_EQ(system.flags[i], GetParam().before[i] & ~kHotkeyActive) << "feature " << i;

  kept.switch_back(system);
  EXPECT_EQ(system.flags, GetParam().before);
  EXPECT_EQ(kept.noted(), 0u);
  const int writes = system.writes;
  kept.switch_back(system);  // every end of the program calls it again
  EXPECT_EQ(system.writes, writes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HotkeysSwitched,
    testing::Values(
        // The system's defaults: every hotkey on, no feature.
        FlagsCase{"defaults", {0x1FE, 0x7E, 0x3E, 0x3E, 0x7E}},
        // Features the user has on stay on.
        FlagsCase{"features_on", {0x1FE | kOn, 0x7E | kOn, 0x3E | kOn, 0x3E | kOn, 0x7E | kOn}},
        // Hotkeys the user switched off stay off, the lock over.
        FlagsCase{"some_hotkeys_off", {0x1FA, 0x7E | kOn, 0x3A | kOn, 0x3E, 0x7A}},
        FlagsCase{"every_hotkey_off", {0x1FA | kOn, 0x7A, 0x3A, 0x3A | kOn, 0x7A}},
        FlagsCase{"every_bit", {~0u, ~0u, ~0u, ~0u, ~0u}},
        FlagsCase{"hotkey_bit_alone",
                  {kHotkeyActive, kHotkeyActive, kHotkeyActive, kHotkeyActive, kHotkeyActive}},
        FlagsCase{"no_bit", {0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HotkeysRefused, OnlyWhatWasSwitchedOffIsNotedAndSwitchedBack) {
  const Flags before{0x1FE, 0x7E, 0x3E, 0x3E, 0x7E};
  FakeFlags system;
  system.flags = before;
  system.unreadable = 1u << 1;  // Filter Keys
  system.unwritable = 1u << 3;  // Mouse Keys
  HotkeysSwitchedOff kept;
  kept.switch_off(system);
  EXPECT_EQ(kept.noted(), (1u << 0) | (1u << 2) | (1u << 4));
  system.unreadable = system.unwritable = 0;
  kept.switch_back(system);
  EXPECT_EQ(system.flags, before);
  EXPECT_EQ(system.writes, 6);  // three off, the same three on
}

TEST(HotkeysRefused, ASecondLockBeforeTheEndKeepsTheFirstOnesNoted) {
  FakeFlags system;
  system.flags = {0x1FE, 0x7E, 0x3E, 0x3E, 0x7E};
  HotkeysSwitchedOff kept;
  kept.switch_off(system);
  kept.switch_off(system);  // nothing left on: nothing more noted, nothing forgotten
  EXPECT_EQ(kept.noted(), kEveryHotkey);
  kept.switch_back(system);
  EXPECT_EQ(system.flags, (Flags{0x1FE, 0x7E, 0x3E, 0x3E, 0x7E}));
}

}  // namespace
}  // namespace holdrim::unit
