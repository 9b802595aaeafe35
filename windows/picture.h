// A picture loaded from a file the user chose, ready to draw: Windows bitmaps
// in every usual form, PNG, JPEG and GIF (first frame).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace holdrim::win {

// The decoded pixels live in a 32-bit top-down DIB section with premultiplied
// alpha, drawn 1:1 (one picture pixel per screen pixel). The size limits and
// the memory budget are those of logic/picture_check.h.
class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;

  // An empty picture when the file is missing, unreadable, not a picture of
  // a known kind, damaged or over the budget. The file is read once; what is
  // checked is what is decoded, so a file changed meanwhile cannot slip past
  // the checks. Never throws.
  static Picture load(const std::wstring& path);

  bool empty() const { return bitmap_ == nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  // 0xAARRGGBB, premultiplied; 0 outside the picture.
  std::uint32_t pixel(int x, int y) const;

  // Blends the picture over what is already on dc, its top left at x, y.
  void draw(HDC dc, int x, int y) const;

 private:
  Picture(HBITMAP bitmap, std::uint32_t* bits, int width, int height)
      : bitmap_(bitmap), bits_(bits), width_(width), height_(height) {}
  void reset();

  HBITMAP bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace holdrim::win
