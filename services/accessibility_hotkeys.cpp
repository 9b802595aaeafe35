#include "services/accessibility_hotkeys.h"

namespace holdrim::win {

namespace {

static_assert(SKF_HOTKEYACTIVE == kHotkeyActive && FKF_HOTKEYACTIVE == kHotkeyActive &&
              TKF_HOTKEYACTIVE == kHotkeyActive && MKF_HOTKEYACTIVE == kHotkeyActive &&
              HCF_HOTKEYACTIVE == kHotkeyActive);

// Each feature's structure begins with cbSize and dwFlags.
template <class Info>
std::optional<std::uint32_t> read_into(Info& info, UINT get) {
  info = Info{};
  info.cbSize = sizeof info;
  if (!SystemParametersInfoW(get, sizeof info, &info, 0)) return std::nullopt;
  return static_cast<std::uint32_t>(info.dwFlags);
}

template <class Info>
bool write_from(Info& info, UINT set, std::uint32_t flags) {
  if (info.cbSize != sizeof info) return false;  // never read
  info.dwFlags = flags;
  return SystemParametersInfoW(set, sizeof info, &info, 0) != FALSE;
}

}  // namespace

std::optional<std::uint32_t> SystemHotkeyFlags::read(unsigned feature) {
  switch (feature) {
    case 0:
      return read_into(sticky_, SPI_GETSTICKYKEYS);
    case 1:
      return read_into(filter_, SPI_GETFILTERKEYS);
    case 2:
      return read_into(toggle_, SPI_GETTOGGLEKEYS);
    case 3:
      return read_into(mouse_, SPI_GETMOUSEKEYS);
    case 4:
      return read_into(contrast_, SPI_GETHIGHCONTRAST);
    default:
      return std::nullopt;
  }
}

bool SystemHotkeyFlags::write(unsigned feature, std::uint32_t flags) {
  switch (feature) {
    case 0:
      return write_from(sticky_, SPI_SETSTICKYKEYS, flags);
    case 1:
      return write_from(filter_, SPI_SETFILTERKEYS, flags);
    case 2:
      return write_from(toggle_, SPI_SETTOGGLEKEYS, flags);
    case 3:
      return write_from(mouse_, SPI_SETMOUSEKEYS, flags);
    case 4:
      return write_from(contrast_, SPI_SETHIGHCONTRAST, flags);
    default:
      return false;
  }
}

void switch_accessibility_hotkeys_on(Hotkeys which) {
  SystemHotkeyFlags flags;
  switch_hotkeys(flags, which, true);
}

}  // namespace holdrim::win
