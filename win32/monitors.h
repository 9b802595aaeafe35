// The monitors, as screen rectangles in pixels.
#pragma once

#include <windows.h>

#include <vector>

#include "logic/geometry.h"

namespace holdrim::win {

inline PixelRect to_pixel_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The primary monitor; the screen's size at the origin when the system cannot
// say.
inline PixelRect primary_monitor() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return to_pixel_rect(info.rcMonitor);
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace detail {
// Named, not a lambda: the 32-bit build needs the stdcall convention.
inline BOOL CALLBACK collect_monitor(HMONITOR, HDC, LPRECT rect, LPARAM out) {
  reinterpret_cast<std::vector<PixelRect>*>(out)->push_back(to_pixel_rect(*rect));
  return TRUE;
}
}  // namespace detail

// Every monitor, in the system's order.
inline std::vector<PixelRect> all_monitors() {
  std::vector<PixelRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, detail::collect_monitor,
                      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace holdrim::win
