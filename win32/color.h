// The program's colours (0x00BBGGRR, as the logic holds them) at the GDI
// boundary, and filling a box with one.
#pragma once

#include <windows.h>

#include "logic/ui.h"
#include "win32/handle.h"

namespace holdrim::win {

// The top byte is no part of a colour: GDI would read it as a palette flag.
constexpr COLORREF to_colorref(Color c) { return static_cast<COLORREF>(c & 0x00FFFFFF); }
constexpr Color from_colorref(COLORREF c) { return static_cast<Color>(c & 0x00FFFFFF); }

// Paints `rect` of `dc` in one colour, with a brush made for the call.
// false: it could not be painted (no brush could be made, say, when the
// system is short of GDI objects).
inline bool fill(HDC dc, const RECT& rect, COLORREF color) {
  const Brush brush(CreateSolidBrush(color));
  return brush && FillRect(dc, &rect, brush.get()) != 0;
}

// As fill, but black where no brush of the colour can be made: the stock
// brush always exists. For what must cover the screen, in any colour.
inline bool fill_or_black(HDC dc, const RECT& rect, COLORREF color) {
  return fill(dc, rect, color) ||
         FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) != 0;
}

}  // namespace holdrim::win
