#include "win32/bitmap_copy.h"

#include "win32/dc.h"

namespace holdrim::win {

namespace {

// Copies `source` (whole, or from src_x/src_y at its own size when sw == 0)
// into a new bitmap of width x height.
Bitmap copy_bitmap(HBITMAP source, int src_x, int src_y, int sw, int sh, int width, int height) {
  if (!source || width <= 0 || height <= 0) return {};
  WindowDc screen(nullptr);
  MemoryDc from(screen.get());
  MemoryDc to(screen.get());
  Bitmap result(CreateCompatibleBitmap(screen.get(), width, height));
  SelectedObject from_source(from.get(), source);
  SelectedObject to_result(to.get(), result.get());
  if (sw > 0 && sh > 0) {
    SetStretchBltMode(to.get(), HALFTONE);
    SetBrushOrgEx(to.get(), 0, 0, nullptr);
    StretchBlt(to.get(), 0, 0, width, height, from.get(), src_x, src_y, sw, sh, SRCCOPY);
  } else {
    BitBlt(to.get(), 0, 0, width, height, from.get(), src_x, src_y, SRCCOPY);
  }
  return result;
}

}  // namespace

Bitmap stretch_bitmap(HBITMAP source, int width, int height) {
  if (!source) return {};
  BITMAP info{};
  if (!GetObjectW(source, sizeof info, &info)) return {};
  return copy_bitmap(source, 0, 0, info.bmWidth, info.bmHeight, width, height);
}

Bitmap crop_bitmap(HBITMAP source, int left, int top, int width, int height) {
  return copy_bitmap(source, left, top, 0, 0, width, height);
}

}  // namespace holdrim::win
