#include "windows/layout_indicator.h"

#include <string>

#include "logic/keyboard_layout.h"
#include "win32/dc.h"
#include "win32/utf.h"
#include "win32/window_class.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kLayoutClass[] = L"Holdrim2.Layout";
constexpr int kFontSlot = 0;  // the font, in the window's extra bytes

LayoutId thread_layout() { return reinterpret_cast<LayoutId>(GetKeyboardLayout(0)); }

HFONT font_of(HWND hwnd) { return reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, kFontSlot)); }

}  // namespace

void LayoutIndicator::create(HWND window, HWND box) {
  if (hwnd_ || !window || !box) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  register_window_class(instance, {.name = kLayoutClass,
                                   .proc = proc,
                                   .extra_bytes = sizeof(LONG_PTR),
                                   .cursor = arrow_cursor(),
                                   .background = GetSysColorBrush(COLOR_WINDOW)});
  RECT r{};
  GetWindowRect(box, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  // As wide as the widest two letters, with room around them; as high as
  // the box.
  SIZE text{};
  {
    WindowDc dc(box);
    SelectedObject selected(dc.get(), font);
    GetTextExtentPoint32W(dc.get(), L"WW", 2, &text);
  }
  const int height = r.bottom - r.top;
  const int width = text.cx + height;
  hwnd_ = CreateWindowExW(0, kLayoutClass, L"", WS_CHILD | WS_BORDER, r.left, r.bottom + 1, width,
                          height, window, nullptr, instance, nullptr);
  if (hwnd_) SetWindowLongPtrW(hwnd_, kFontSlot, reinterpret_cast<LONG_PTR>(font));
}

void LayoutIndicator::show(bool on) {
  if (!hwnd_) return;
  if (on) update();
  ShowWindow(hwnd_, on ? SW_SHOWNA : SW_HIDE);
}

void LayoutIndicator::update() {
  if (!hwnd_) return;
  const LayoutId layout = thread_layout();
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, static_cast<LONG_PTR>(layout));
  SetWindowTextW(hwnd_, widen(layout_name(layout).full_name).c_str());
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT CALLBACK LayoutIndicator::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PaintDc paint(hwnd);
      if (!paint.get()) return 0;
      RECT client{};
      GetClientRect(hwnd, &client);
      const auto layout = static_cast<LayoutId>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      const std::wstring text = widen(layout_name(layout).short_name);
      SelectedObject font(paint.get(), font_of(hwnd));
      SetBkMode(paint.get(), TRANSPARENT);
      SetTextColor(paint.get(), GetSysColor(COLOR_WINDOWTEXT));
      DrawTextW(paint.get(), text.c_str(), static_cast<int>(text.size()), &client,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace holdrim::win
