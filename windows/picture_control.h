// PIClock: the lock screen's picture, drawn 1:1 in pixels over a background
// colour of its own and kept centred on FRMlock.
#pragma once

#include <windows.h>

#include <string>

#include "logic/ui.h"
#include "windows/picture.h"

namespace holdrim::win {

class PictureControl {
 public:
  PictureControl() = default;
  PictureControl(const PictureControl&) = delete;
  PictureControl& operator=(const PictureControl&) = delete;

  // Makes PIClock, a child of `lock` at its empty size; its clicks go to
  // `events`. Nothing when the window cannot be made.
  void create(HINSTANCE instance, HWND lock, LockScreenEvents& events);

  void set_background(Color color);
  // False, and the picture shown stays, when the file cannot be shown.
  bool load(const std::string& path);
  bool empty() const { return image_.empty(); }

  // PIClock shows its picture 1:1 in pixels; with none it keeps its own size
  // at the screen's resolution. Sizing centres it again.
  void fit();
  // Centres PIClock on FRMlock's client area.
  void centre();

  HWND hwnd() const { return hwnd_; }
  // Painting PIClock failed since it was made: its box may show what lies
  // beneath the lock screen.
  bool paint_failed() const { return paint_failed_; }

 private:
  LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void on_paint(HWND hwnd);

  HWND lock_ = nullptr;  // FRMlock
  HWND hwnd_ = nullptr;  // PIClock, FRMlock's child, which goes with it
  LockScreenEvents* events_ = nullptr;
  Color background_ = kBlack;
  Picture image_;
  bool paint_failed_ = false;
};

}  // namespace holdrim::win
