#include "windows/lock_shape.h"

namespace holdrim::win {

namespace {

// The bits the program and the system change in ordinary use: shown and
// hidden, enabled under the program's own message boxes, minimised (put right
// with the place), topmost (put right with the z-order).
constexpr DWORD kLooseStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
constexpr DWORD kLooseExStyles = WS_EX_TOPMOST;

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
DWORD ex_style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)); }

bool has_region(HWND hwnd) {
  RECT box{};
  return GetWindowRgnBox(hwnd, &box) != ERROR;
}

}  // namespace

void LockShape::take(HWND hwnd, HWND owner) {
  taken_ = true;
  owner_ = owner;
  style_ = style_of(hwnd) & ~kLooseStyles;
  ex_style_ = ex_style_of(hwnd) & ~kLooseExStyles;
}

void LockShape::keep_styles(WPARAM which, STYLESTRUCT& change) const {
  if (!taken_) return;
  if (which == static_cast<WPARAM>(GWL_STYLE))
    change.styleNew = (change.styleNew & kLooseStyles) | style_;
  else if (which == static_cast<WPARAM>(GWL_EXSTYLE))
    change.styleNew = (change.styleNew & kLooseExStyles) | ex_style_;
}

bool LockShape::intact(HWND hwnd, bool with_region) const {
  return !(with_region && has_region(hwnd)) && (style_of(hwnd) & ~kLooseStyles) == style_ &&
         (ex_style_of(hwnd) & ~kLooseExStyles) == ex_style_ &&
         GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow() && GetWindow(hwnd, GW_OWNER) == owner_;
}

bool LockShape::restore(HWND hwnd, bool with_region) const {
  if (!taken_ || intact(hwnd, with_region)) return true;
  // The parent first: a window taken out of another one keeps the styles it
  // had there until they are set.
  if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) SetParent(hwnd, nullptr);
  if (GetWindow(hwnd, GW_OWNER) != owner_)
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  const DWORD style = style_of(hwnd);
  if ((style & ~kLooseStyles) != style_)
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & kLooseStyles) | style_));
  const DWORD ex_style = ex_style_of(hwnd);
  if ((ex_style & ~kLooseExStyles) != ex_style_)
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                      static_cast<LONG_PTR>((ex_style & kLooseExStyles) | ex_style_));
  if (with_region && has_region(hwnd)) SetWindowRgn(hwnd, nullptr, TRUE);
  // The frame is worked out again for the styles, and everything repainted.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  return intact(hwnd, with_region);
}

}  // namespace holdrim::win
