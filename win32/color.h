// The program's colours (0x00BBGGRR, as the logic holds them) at the GDI
// boundary, and filling a box with one.
#pragma once

#include <windows.h>

#include "logic/ui.h"

namespace holdrim::win {

// The top byte is no part of a colour: GDI would read it as a palette flag.
constexpr COLORREF to_colorref(Color c) { return static_cast<COLORREF>(c & 0x00FFFFFF); }
constexpr Color from_colorref(COLORREF c) { return static_cast<Color>(c & 0x00FFFFFF); }

// Paints `rect` of `dc` in one colour, with a brush made for the call.
inline void fill(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace holdrim::win
