#include "services/accessibility_hotkeys.h"

#include <windows.h>

#include <iterator>

namespace holdrim::win {

namespace {

// The five features' structures all begin with cbSize and dwFlags, and each
// says "hotkey active" with the same bit.
constexpr DWORD kHotkeyActive = SKF_HOTKEYACTIVE;
static_assert(FKF_HOTKEYACTIVE == kHotkeyActive && TKF_HOTKEYACTIVE == kHotkeyActive &&
              MKF_HOTKEYACTIVE == kHotkeyActive && HCF_HOTKEYACTIVE == kHotkeyActive);

// One feature's hotkey switched to `on`; true when it was the other way and
// has been switched. Only the hotkey's bit changes: everything else is set
// back as it was read (High Contrast's scheme name too, which the reading
// points at in the system's own memory).
template <class Info>
bool switch_hotkey(UINT get, UINT set, bool on) {
  Info info{};
  info.cbSize = sizeof info;
  if (!SystemParametersInfoW(get, sizeof info, &info, 0)) return false;
  if (((info.dwFlags & kHotkeyActive) != 0) == on) return false;
  info.dwFlags ^= kHotkeyActive;
  return SystemParametersInfoW(set, sizeof info, &info, 0) != FALSE;
}

// The five, in the order of their bits.
using SwitchFn = bool (*)(bool on);
constexpr SwitchFn kFeatures[] = {
    [](bool on) { return switch_hotkey<STICKYKEYS>(SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS, on); },
    [](bool on) { return switch_hotkey<FILTERKEYS>(SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, on); },
    [](bool on) { return switch_hotkey<TOGGLEKEYS>(SPI_GETTOGGLEKEYS, SPI_SETTOGGLEKEYS, on); },
    [](bool on) { return switch_hotkey<MOUSEKEYS>(SPI_GETMOUSEKEYS, SPI_SETMOUSEKEYS, on); },
    [](bool on) {
      return switch_hotkey<HIGHCONTRASTW>(SPI_GETHIGHCONTRAST, SPI_SETHIGHCONTRAST, on);
    },
};

// The hotkeys of `which` switched to `on`; answers those that were switched.
Hotkeys switch_hotkeys(Hotkeys which, bool on) {
  Hotkeys switched = 0;
  for (unsigned i = 0; i < std::size(kFeatures); ++i) {
    const Hotkeys bit = 1u << i;
    if ((which & bit) && kFeatures[i](on)) switched |= bit;
  }
  return switched;
}

}  // namespace

Hotkeys switch_accessibility_hotkeys_off() { return switch_hotkeys(~Hotkeys{0}, false); }

void switch_accessibility_hotkeys_on(Hotkeys which) { switch_hotkeys(which, true); }

}  // namespace holdrim::win
