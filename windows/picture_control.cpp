/*
 * Shows one picture in a child window of the lock screen, blended over a solid colour, and reports
 * button presses on it through the events interface. A new picture is decoded first and replaces
 * the old one only on success; the window is then sized, centred and repainted. create() makes the
 * window 0 by 0, so it covers nothing until fit() has run.
 */
#include "windows/picture_control.h"

#include <cmath>

#include "logic/geometry.h"
#include "win32/color.h"
#include "win32/dc.h"
#include "win32/mouse_buttons.h"
#include "win32/screen_dpi.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/window_proc.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kPictureClass[] = L"Holdrim2.PIClock";
// PIClock's size while it holds no picture.
constexpr double kEmptyPictureWidth = 1335;  // twips
constexpr double kEmptyPictureHeight = 1095;

}  // namespace

void PictureControl::create(HINSTANCE instance, HWND lock, LockScreenEvents& events) {
  // No class brush: PIClock paints its own colour, which can change.
  register_window_class(instance, {.name = kPictureClass,
                                   .proc = window_proc<&PictureControl::handle_message>,
                                   .cursor = arrow_cursor()});
  lock_ = lock;
  // Set before the window exists, because messages can reach handle_message() while
  // CreateWindowExW is still running.
  events_ = &events;
  hwnd_ =
      CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, lock_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPicLockId)), instance, this);
}

void PictureControl::set_background(Color color) {
  background_ = color;
  // InvalidateRect with a null window would repaint every window on the desktop, hence the test.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

bool PictureControl::load(const std::string& path) {
  Picture loaded = Picture::load(widen(path));
  if (loaded.empty()) return false;
  image_ = std::move(loaded);
  fit();
  // A picture of the same size as the last changes no window size, so the repaint must be asked
  // for.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
  return true;
}

void PictureControl::fit() {
  if (!hwnd_) return;
  int width = image_.width();
  int height = image_.height();
  if (image_.empty()) {
    const int dpi = screen_dpi(LOGPIXELSX);
    // A twip is 1/1440 inch: at 96 dpi, 1335 by 1095 twips make 89 by 73 pixels.
    width = twips_to_pixels(kEmptyPictureWidth, dpi);
    height = twips_to_pixels(kEmptyPictureHeight, dpi);
  }
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes after sizing, since centre() reads the window's current size.
  centre();
}

void PictureControl::centre() {
  if (!lock_ || !hwnd_) return;
  RECT client{};
  RECT box{};
  GetClientRect(lock_, &client);
  GetWindowRect(hwnd_, &box);
  const Offset at = holdrim::centre(
      Size{static_cast<double>(client.right), static_cast<double>(client.bottom)},
      Size{static_cast<double>(box.right - box.left), static_cast<double>(box.bottom - box.top)});
  // Halves round away from zero: a left of 915.5 becomes 916.
  SetWindowPos(hwnd_, nullptr, static_cast<int>(std::lround(at.left)),
               static_cast<int>(std::lround(at.top)), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PictureControl::on_paint(HWND hwnd) {
  PaintDc paint(hwnd);
  // The background shows through wherever the picture is transparent.
  if (!paint.get() || !fill_or_black(paint.get(), paint.area(), to_colorref(background_))) {
    // Stays set even if a later paint succeeds.
    paint_failed_ = true;
    return;
  }
  image_.draw(paint.get(), 0, 0);
}

LRESULT PictureControl::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      on_paint(hwnd);
      return 0;
    case WM_MOUSEMOVE:  // moving over the picture does nothing
      return 0;
    default:
      if (is_button_down(message)) {
        events_->on_picture_click();
        return 0;
      }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace holdrim::win
