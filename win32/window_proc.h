// One window procedure for every window that belongs to a C++ object.
//
// The object is passed as CreateWindowExW's last argument. window_proc keeps
// it in GWLP_USERDATA from WM_NCCREATE, the first message that carries it,
// to WM_NCDESTROY, the last the window gets, and hands every message in
// between to the member function it is instantiated with:
//
//   wc.lpfnWndProc = window_proc<&WinMainWindow::handle_message>;
//   LRESULT WinMainWindow::handle_message(HWND, UINT, WPARAM, LPARAM);
//
// Messages with no object attached (WM_GETMINMAXINFO before WM_NCCREATE, or
// after the owner has detached itself with detach_window) go to `Unattached`.
//
// The names, everywhere in the program: the member function is
// handle_message (handle_cover_message and the like where one object serves
// windows of several classes); a procedure of no object, a plain WNDPROC or a
// subclass procedure, is named for its window: owner_proc, image_proc.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

inline LRESULT CALLBACK default_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace detail {
template <class>
struct MessageHandler;
template <class T>
struct MessageHandler<LRESULT (T::*)(HWND, UINT, WPARAM, LPARAM)> {
  using Object = T;
};
}  // namespace detail

template <auto Handler, WNDPROC Unattached = default_window_proc>
LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using Object = typename detail::MessageHandler<decltype(Handler)>::Object;
  Object* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Object*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return Unattached(hwnd, msg, wp, lp);
  const LRESULT result = (self->*Handler)(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return result;
}

// Stops a window's messages reaching its object, which is about to go.
inline void detach_window(HWND hwnd) { SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); }

// A window of an object's, detached before it is destroyed: destroying sends
// it messages, which must not reach an object that is going. Its messages
// from then on go to the class's `Unattached` procedure.
struct AttachedWindowTraits {
  using Type = HWND;
  static Type none() { return nullptr; }
  static void close(Type hwnd) {
    detach_window(hwnd);
    DestroyWindow(hwnd);
  }
};
using AttachedWindow = UniqueHandle<AttachedWindowTraits>;

}  // namespace holdrim::win
