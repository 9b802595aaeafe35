// A 32-bit top-down DIB section: rows from the top, as WIC and the screen
// give them, one 0x00RRGGBB value a pixel.
#pragma once

#include <windows.h>

#include <cstdint>

#include "win32/handle.h"

namespace holdrim::win {

// Empty (and *bits untouched) when the system cannot make it.
inline Bitmap top_down_dib(int width, int height, std::uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0));
  if (!bitmap || !p) return {};
  *bits = static_cast<std::uint32_t*>(p);
  return bitmap;
}

}  // namespace holdrim::win
