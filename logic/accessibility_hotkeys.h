// The hotkeys of the system's accessibility features that open a window of
// the system's above every other (Sticky Keys, Filter Keys, Toggle Keys,
// Mouse Keys, High Contrast), as the lock switches them: off for the lock,
// those that were on, and back on at its end, exactly those. Each feature's
// flags (the ones its SPI_GET... call reads) change in the hotkey's bit
// alone, so a feature the user has on stays on, and one whose hotkey the
// user had off keeps it off.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace holdrim {

// The five, a bit each in this order: Sticky Keys, Filter Keys, Toggle
// Keys, Mouse Keys, High Contrast.
using Hotkeys = unsigned;
inline constexpr unsigned kHotkeyFeatures = 5;
inline constexpr Hotkeys kEveryHotkey = (1u << kHotkeyFeatures) - 1;
// "Hotkey active" in each feature's flags: the same bit in all five.
inline constexpr std::uint32_t kHotkeyActive = 0x4;

// The features' flags as the system holds them.
class HotkeyFlags {
 public:
  // nothing: it could not be read.
  virtual std::optional<std::uint32_t> read(unsigned feature) = 0;
  // The feature as last read, with these flags; false: refused.
  virtual bool write(unsigned feature, std::uint32_t flags) = 0;

 protected:
  ~HotkeyFlags() = default;
};

// The hotkeys of `which` switched to `on`. Answers those that were switched:
// not one that already was so, nor one whose flags could not be read or
// written.
Hotkeys switch_hotkeys(HotkeyFlags& flags, Hotkeys which, bool on);

// What the lock switched off, to be switched back: from any thread, and
// from a fault handler (no allocation, no lock).
class HotkeysSwitchedOff {
 public:
  // Those that are on, off; added to those switched off before.
  void switch_off(HotkeyFlags& flags) {
    noted_.fetch_or(switch_hotkeys(flags, kEveryHotkey, false));
  }
  // Every one switched off, on again, once.
  void switch_back(HotkeyFlags& flags) {
    if (const Hotkeys off = noted_.exchange(0)) switch_hotkeys(flags, off, true);
  }
  Hotkeys noted() const { return noted_.load(); }

 private:
  std::atomic<Hotkeys> noted_{0};
};

}  // namespace holdrim
