#include "logic/accessibility_hotkeys.h"

namespace holdrim {

Hotkeys switch_hotkeys(HotkeyFlags& flags, Hotkeys which, bool on) {
  Hotkeys switched = 0;
  for (unsigned feature = 0; feature < kHotkeyFeatures; ++feature) {
    const Hotkeys bit = 1u << feature;
    if (!(which & bit)) continue;
    const std::optional<std::uint32_t> read = flags.read(feature);
    if (!read || ((*read & kHotkeyActive) != 0) == on) continue;
    const std::uint32_t wanted = on ? *read | kHotkeyActive : *read & ~kHotkeyActive;
    if (flags.write(feature, wanted)) switched |= bit;
  }
  return switched;
}

}  // namespace holdrim
