/*
 * Three window classes keep their whole state in the window's extra bytes, so there is no object
 * to attach or free. A setter writes a slot and invalidates the window, and the next erase or
 * paint reads the slot back. The bytes start as zero, which means no bitmap, no icon, or black
 * until a setter is called.
 */
#include "windows/custom_controls.h"

#include <windowsx.h>

#include "win32/color.h"
#include "win32/dc.h"
#include "win32/window_class.h"

namespace holdrim::win {

namespace {

// Window extra bytes of the three classes.
constexpr int kSlotBitmap = 0;               // Image
// In a 64-bit build the bitmap is at byte 0 and the icon at byte 8, which fills the 16 extra
// bytes.
constexpr int kSlotIcon = sizeof(LONG_PTR);  // Image
// This shares offset 0 with the bitmap, which works because no class uses both.
constexpr int kSlotColor = 0;                // Swatch, Line
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);

LONG_PTR slot(HWND hwnd, int at) { return GetWindowLongPtrW(hwnd, at); }
void set_slot(HWND hwnd, int at, LONG_PTR value) {
  SetWindowLongPtrW(hwnd, at, value);
  // The erase flag matters: a line is coloured only while erasing, and an image needs its old
  // picture cleared.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- Image ----

void paint_image(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  // A bitmap wins over an icon when both are set, so the bitmap must be null for the icon to show.
  if (auto bitmap = reinterpret_cast<HBITMAP>(slot(hwnd, kSlotBitmap))) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    MemoryDc from(dc);
    // Declared after the memory DC, so the selection is dropped before the DC goes.
    SelectedObject selected(from.get(), bitmap);
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE mode requires the brush origin to be set again, or the brush can be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, r.right, r.bottom, from.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  } else if (auto icon = reinterpret_cast<HICON>(slot(hwnd, kSlotIcon))) {
    DrawIconEx(dc, 0, 0, icon, r.right, r.bottom, 0, nullptr, DI_NORMAL);
  }
}

LRESULT CALLBACK image_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PaintDc paint(hwnd);
      paint_image(hwnd, paint.get());
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // a picture has no handler: clicks belong to the window
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---- Swatch ----

void paint_swatch(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  fill(dc, r, static_cast<COLORREF>(slot(hwnd, kSlotColor)));
  if (GetFocus() == hwnd) {
    InflateRect(&r, -1, -1);
    DrawFocusRect(dc, &r);
  }
}

void notify_click(HWND hwnd) {
  const int id = GetDlgCtrlID(hwnd);
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK swatch_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PaintDc paint(hwnd);
      paint_swatch(hwnd, paint.get());
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole box
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The whole box is filled again, which also removes the old focus rectangle.
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      // With the capture, the release arrives here even when the mouse has left the swatch.
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      // A click is a press and a release both on the swatch.
      if (GetCapture() == hwnd) {
        // Let go before the parent is told, so that its handler, which may open a dialog, runs
        // without the capture.
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        // Captured coordinates can be negative, hence the signed macros. On a swatch 20 wide, x
        // from 0 to 19 is inside; -5 and 20 are no click.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        if (PtInRect(&r, p)) notify_click(hwnd);
      }
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// ---- Line ----

LRESULT CALLBACK line_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      fill(reinterpret_cast<HDC>(wp), r, static_cast<COLORREF>(slot(hwnd, kSlotColor)));
      return 1;
    }
    case WM_PAINT: {
      // Beginning and ending the paint marks the window as painted; otherwise WM_PAINT would keep
      // coming.
      PaintDc paint(hwnd);  // the colour was filled in on erasing
      return 0;
    }
    case WM_NCHITTEST:
      return HTTRANSPARENT;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void register_one(HINSTANCE instance, const wchar_t* name, WNDPROC proc) {
  register_window_class(instance, {.name = name,
                                   .proc = proc,
                                   .extra_bytes = kExtraBytes,
                                   .cursor = arrow_cursor(),
                                   .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
}

}  // namespace

// Must run before the first of these controls is created, as creating a window of an unknown class
// fails.
void register_control_classes(HINSTANCE instance) {
  register_one(instance, kImageClass, image_proc);
  register_one(instance, kSwatchClass, swatch_proc);
  register_one(instance, kLineClass, line_proc);
}

// The earlier handle is overwritten without being returned, so the caller must remember it to free
// it.
void set_image_bitmap(HWND image, HBITMAP bitmap) {
  set_slot(image, kSlotBitmap, reinterpret_cast<LONG_PTR>(bitmap));
}
void set_image_icon(HWND image, HICON icon) {
  set_slot(image, kSlotIcon, reinterpret_cast<LONG_PTR>(icon));
}
void set_swatch_color(HWND swatch, COLORREF color) { set_slot(swatch, kSlotColor, color); }
void set_line_color(HWND line, COLORREF color) { set_slot(line, kSlotColor, color); }

}  // namespace holdrim::win
