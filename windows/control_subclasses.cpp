#include "windows/control_subclasses.h"

#include <commctrl.h>

#include <cwchar>

#include "win32/wine.h"

namespace holdrim::win {

namespace {

void notify_parent(HWND control, WORD code) {
  // Sent, not posted: the parent has finished with the notification before the control's own
  // procedure sees the press.
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK key_and_mouse_down_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR) {
  if (msg == WM_KEYDOWN) notify_parent(hwnd, kNotifyKeyDown);
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) notify_parent(hwnd, kNotifyMouseDown);
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, key_and_mouse_down_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK limit_text_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR limit) {
  if (msg == WM_SETTEXT && lp) {
    const auto* text = reinterpret_cast<const wchar_t*>(lp);
    // Counting stops one past the limit, however long the text is. With a limit of 8, a text of 8
    // counts 8 and passes; one of 9 or 900 counts 9 and is refused.
    if (wcsnlen(text, limit + 1) > limit) return FALSE;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, limit_text_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK keep_secret_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR mask) {
  switch (msg) {
    case EM_SETPASSWORDCHAR:
      if (wp != mask) return 0;
      break;
    case WM_COPY:
    case WM_CUT:
      // Wine's password boxes copy their text; Windows' refuse by themselves.
      if (running_under_wine()) return 0;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, keep_secret_proc, 0);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK fill_frame_inside_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                        DWORD_PTR) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The brush belongs to the system and must not be deleted.
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, fill_frame_inside_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void report_key_and_mouse_down(HWND control) {
  SetWindowSubclass(control, key_and_mouse_down_proc, 0, 0);
}

void limit_text(HWND edit, int limit) {
  SendMessageW(edit, EM_SETLIMITTEXT, limit, 0);
  SetWindowSubclass(edit, limit_text_proc, 0, static_cast<DWORD_PTR>(limit));
}

void keep_secret(HWND edit, wchar_t mask) {
  SendMessageW(edit, EM_SETPASSWORDCHAR, mask, 0);
  SetWindowSubclass(edit, keep_secret_proc, 0, static_cast<DWORD_PTR>(mask));
}

void fill_frame_inside(HWND frame) { SetWindowSubclass(frame, fill_frame_inside_proc, 0, 0); }

}  // namespace holdrim::win
