#include "windows/caps_lock_warning.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <string>

#include "logic/texts.h"
#include "win32/dc.h"
#include "win32/system_dll.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/wine.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kWarningClass[] = L"Holdrim2.CapsLock";
constexpr int kPadding = 4;  // pixels around the icon and the text, at 96 DPI

// A password box of common controls 6 warns of Caps Lock by itself on
// Windows (XP and later), and the program always asks for version 6 in its
// manifest.
bool system_warns() {
  static const bool warns = [] {
    // Wine's common controls have the version but not the warning.
    if (running_under_wine()) return false;
    const auto get_version = loaded_function<DLLGETVERSIONPROC>(L"comctl32.dll", "DllGetVersion");
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    return get_version && SUCCEEDED(get_version(&info)) && info.dwMajorVersion >= 6;
  }();
  return warns;
}

bool caps_lock_on() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

int scaled(HWND hwnd, int pixels_at_96) {
  WindowDc dc(hwnd);
  return MulDiv(pixels_at_96, GetDeviceCaps(dc.get(), LOGPIXELSY), 96);
}

}  // namespace

void CapsLockWarning::watch(HWND box) {
  if (!box || system_warns()) return;
  SetWindowSubclass(box, box_proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

// The box's own handling first: Caps Lock's state is read after the key that
// switched it.
LRESULT CALLBACK CapsLockWarning::box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                           DWORD_PTR self_data) {
  auto* self = reinterpret_cast<CapsLockWarning*>(self_data);
  const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (GetFocus() == hwnd) self->update(hwnd);
      break;
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SHOWWINDOW:
      if (self->box_ == hwnd) self->update(hwnd);
      break;
    case WM_NCDESTROY:
      if (self->box_ == hwnd) self->hide();
      RemoveWindowSubclass(hwnd, box_proc, 0);
      break;
    default:
      break;
  }
  return result;
}

void CapsLockWarning::update(HWND box) {
  if (GetFocus() == box && IsWindowVisible(box) && caps_lock_on())
    show_under(box);
  else if (box_ == box)
    hide();
}

void CapsLockWarning::follow() {
  if (box_) show_under(box_);
}

void CapsLockWarning::show_under(HWND box) {
  HWND window = GetAncestor(box, GA_ROOT);
  if (!warning_) {
    register_window_class(GetModuleHandleW(nullptr),
                          {.name = kWarningClass,
                           .proc = warning_proc,
                           .cursor = arrow_cursor(),
                           .background = GetSysColorBrush(COLOR_INFOBK)});
    // Its text is the warning, for a screen reader too. It never takes the
    // keyboard from the box.
    warning_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWarningClass,
                               widen(text::kCapsLockWarning).c_str(), WS_POPUP | WS_BORDER, 0, 0, 0,
                               0, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!warning_) return;
    SendMessageW(warning_, WM_SETFONT, SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
  }
  box_ = box;
  // Just below the box, as wide as its text with the icon before it.
  const std::wstring text = widen(text::kCapsLockWarning);
  const int pad = scaled(warning_, kPadding);
  const int icon = GetSystemMetrics(SM_CXSMICON);
  SIZE size{};
  {
    WindowDc dc(warning_);
    SelectedObject font(dc.get(),
                        reinterpret_cast<HFONT>(SendMessageW(warning_, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  RECT r{};
  GetWindowRect(box, &r);
  const int border = 2 * GetSystemMetrics(SM_CXBORDER);
  const int width = pad + icon + pad + size.cx + pad + border;
  const int height = pad + (size.cy > icon ? size.cy : icon) + pad + border;
  int left = r.left;
  RECT beside{};
  if (beside_ && IsWindowVisible(beside_) && GetWindowRect(beside_, &beside))
    left = beside.right + pad;
  SetWindowPos(warning_, HWND_TOP, left, r.bottom + 1, width, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CapsLockWarning::hide() {
  box_ = nullptr;
  if (warning_) ShowWindow(warning_, SW_HIDE);
}

LRESULT CALLBACK CapsLockWarning::warning_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wp));
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PaintDc paint(hwnd);
      if (!paint.get()) return 0;
      RECT client{};
      GetClientRect(hwnd, &client);
      const int pad = scaled(hwnd, kPadding);
      const int icon = GetSystemMetrics(SM_CXSMICON);
      DrawIconEx(paint.get(), pad, (client.bottom - icon) / 2, LoadIconW(nullptr, IDI_WARNING),
                 icon, icon, 0, nullptr, DI_NORMAL);
      SelectedObject font(paint.get(),
                          reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
      SetBkMode(paint.get(), TRANSPARENT);
      SetTextColor(paint.get(), GetSysColor(COLOR_INFOTEXT));
      const std::wstring text = window_text(hwnd);
      RECT area{pad + icon + pad, 0, client.right, client.bottom};
      DrawTextW(paint.get(), text.c_str(), static_cast<int>(text.size()), &area,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace holdrim::win
