/*
 * Makes new bitmaps through two memory device contexts, one holding the source and one the result.
 * Both public functions share one helper, and the caller owns the bitmap they return.
 */
#include "win32/bitmap_copy.h"

#include "win32/dc.h"

namespace holdrim::win {

namespace {

// Copies `source` (whole, or from src_x/src_y at its own size when sw == 0)
// into a new bitmap of width x height.
HBITMAP copy_bitmap(HBITMAP source, int src_x, int src_y, int sw, int sh, int width, int height) {
  if (!source || width <= 0 || height <= 0) return nullptr;
  WindowDc screen(nullptr);
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  HBITMAP result = CreateCompatibleBitmap(screen.get(), width, height);
  // Declared after the contexts, so destroyed before them: both bitmaps are deselected before
  // their contexts are deleted.
  SelectedObject from_source(from.get(), source);
  SelectedObject to_result(to.get(), result);
  if (sw > 0 && sh > 0) {
    SetStretchBltMode(to.get(), HALFTONE);
    // Setting HALFTONE requires the brush origin to be set again, or the brush can be misaligned.
    SetBrushOrgEx(to.get(), 0, 0, nullptr);
    StretchBlt(to.get(), 0, 0, width, height, from.get(), src_x, src_y, sw, sh, SRCCOPY);
  } else {
    BitBlt(to.get(), 0, 0, width, height, from.get(), src_x, src_y, SRCCOPY);
  }
  return result;
}

}  // namespace

HBITMAP stretch_bitmap(HBITMAP source, int width, int height) {
  if (!source) return nullptr;
  BITMAP info{};
  if (!GetObjectW(source, sizeof info, &info)) return nullptr;
  return copy_bitmap(source, 0, 0, info.bmWidth, info.bmHeight, width, height);
}

HBITMAP crop_bitmap(HBITMAP source, int left, int top, int width, int height) {
  return copy_bitmap(source, left, top, 0, 0, width, height);
}

}  // namespace holdrim::win
