// A picture loaded from a file the user chose, ready to draw: Windows bitmaps
// in every usual form, PNG, JPEG and GIF (first frame).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "win32/handle.h"

namespace holdrim::win {

// The decoded pixels live in a 32-bit top-down DIB section with premultiplied
// alpha, drawn 1:1 (one picture pixel per screen pixel). The size limits and
// the memory budget are those of logic/picture_check.h. Movable; a picture
// moved from is empty.
class Picture {
 public:
  Picture() = default;

  // An empty picture when the file is missing, unreadable, not a picture of
  // a known kind, damaged or over the budget. The file is read once; what is
  // checked is what is decoded, so a file changed meanwhile cannot slip past
  // the checks. Never throws.
  static Picture load(const std::wstring& path);

  bool empty() const { return !bitmap_; }
  int width() const { return bitmap_ ? width_ : 0; }
  int height() const { return bitmap_ ? height_ : 0; }
  // 0xAARRGGBB, premultiplied; 0 outside the picture.
  std::uint32_t pixel(int x, int y) const;

  // Blends the picture over what is already on dc, its top left at x, y.
  void draw(HDC dc, int x, int y) const;

 private:
  Picture(Bitmap bitmap, std::uint32_t* bits, int width, int height)
      : bitmap_(std::move(bitmap)), bits_(bits), width_(width), height_(height) {}

  Bitmap bitmap_;  // holds the pixels that bits_ points to
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace holdrim::win
