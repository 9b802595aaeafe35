// FRMmain's keyboard and focus: what the dialog manager cannot do for it.
//
// The message loop hands the window's keys to IsDialogMessageW, which moves
// the focus with Tab and Shift+Tab through the tab stops in window order (the
// controls are created in the layout's tab order, so that is the tab order),
// with the arrow keys within a group, presses a control by its access key,
// and leaves each control the keys it asks for through WM_GETDLGCODE. The
// lower band, hidden while collapsed, is skipped by all of these.
//
// FRMmain is a plain window, not a dialog (a class with DLGWINDOWEXTRA that
// hands its messages to DefDlgProcW): everything a dialog's procedure adds
// would be overridden again here. Its WM_NEXTDLGCTL makes every push button
// it focuses the default button (BS_DEFPUSHBUTTON, with a heavy border) and
// Enter then goes to it or to IDOK, and this window has no default button;
// its focus memory puts the focus back on a control since disabled or hidden
// (Wine's checks only that the control still exists), selects a text box's
// whole text each time, and cannot be told the control to focus while the
// window is hidden, as the logic does before it shows the prompt.
#include "windows/main_window.h"

#include "windows/window_ids.h"

namespace holdrim::win {

bool WinMainWindow::pre_translate(MSG& msg) {
  // Only the main window's own keys: the lock screen, message boxes and the
  // choosers see theirs untouched, also while this window is hidden.
  if (!hwnd_ || (msg.hwnd != hwnd_.get() && !IsChild(hwnd_.get(), msg.hwnd))) return false;
  report_user_input(msg);
  if (repeats_a_key_pressed_elsewhere(msg)) return true;
  // Enter and Escape are taken before the dialog manager sees them: it would
  // turn them into IDOK and IDCANCEL, for a default and a cancel button this
  // window does not have.
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
    on_enter_or_escape(msg);
    return true;
  }
  // The dialog manager's work is the keys (Tab, the arrows, access keys);
  // anything else it would only dispatch, after the message-filter hooks.
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  return IsDialogMessageW(hwnd_.get(), &msg) != FALSE;
}

// The logic sends a prompt left alone back beneath the cover: keys and mouse
// moves over the window tell it someone is there.
void WinMainWindow::report_user_input(const MSG& msg) {
  if (!events_) return;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      events_->on_user_input(std::nullopt);
      return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      events_->on_user_input(Point{cursor.x, cursor.y});
      return;
    }
    default:
      return;
  }
}

// A key held down since it was pressed in another window does not repeat
// into this one: the key that called the prompt on the lock screen would
// otherwise type itself into the box, and Enter held on a message box's OK
// would press Unlock again and again. The dialog manager has no such notion.
bool WinMainWindow::repeats_a_key_pressed_elsewhere(const MSG& msg) {
  const auto key = static_cast<std::size_t>(msg.wParam & 0xFF);
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (msg.lParam & (1 << 30)) return !keys_pressed_here_.test(key);  // an auto-repeat
      keys_pressed_here_.set(key);
      return false;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      keys_pressed_here_.reset(key);
      return false;
    default:
      return false;
  }
}

// Enter presses only a push button that has the focus, and in a text box goes
// to the logic (in the prompt's box it presses Unlock); Escape does nothing.
// CHKmessage gets both as the key-down they are, which its handler hears.
void WinMainWindow::on_enter_or_escape(MSG& msg) {
  HWND focus = GetFocus();
  const std::optional<Control> c = control_from_id(focus ? GetDlgCtrlID(focus) : 0);
  if (!c || GetParent(focus) != hwnd_.get()) return;
  if (*c == Control::CHKmessage) {
    DispatchMessageW(&msg);
    return;
  }
  // One press, one click: Enter held down on a wrong password would
  // otherwise close each answer with its repeats and try again, about ten
  // times a second.
  if (msg.lParam & (1 << 30)) return;
  if (msg.wParam == VK_RETURN && row_of(*c).kind == Kind::Button) {
    SendMessageW(focus, BM_CLICK, 0, 0);
  } else if (msg.wParam == VK_RETURN && row_of(*c).kind == Kind::TextBox && events_) {
    events_->on_enter(*c);
  }
}

// The dialog manager asks for the next control through WM_NEXTDLGCTL, which
// only a dialog procedure answers; this window answers it itself, without
// making a default button of the control it focuses.
void WinMainWindow::on_next_dlg_ctl(WPARAM wp, LPARAM lp) {
  HWND target = lp ? reinterpret_cast<HWND>(wp)
                   : GetNextDlgTabItem(hwnd_.get(), current_focus(), wp != 0 ? TRUE : FALSE);
  // The arrow keys step through the group in window order, statics included
  // (Wine's dialog manager does not skip them). A naming label lies just
  // before its control, so stepping onto it means stepping onto the control,
  // as before the label was put there.
  for (const LabelRow& l : kLabelsFor)
    if (target && target == window_of(l.label)) target = window_of(l.named);
  // A frame lies just before the first control it groups, and is no control
  // to focus: the step goes past it, on in the direction it was going.
  const std::optional<Control> c = target ? control_from_id(GetDlgCtrlID(target)) : std::nullopt;
  if (c && row_of(*c).kind == Kind::Frame) {
    HWND after = GetNextDlgGroupItem(hwnd_.get(), target, FALSE);
    target = after == current_focus() ? GetNextDlgGroupItem(hwnd_.get(), target, TRUE) : after;
  }
  if (!target) return;
  SetFocus(target);
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageW(target, EM_SETSEL, 0, -1);
}

// Checking an option button takes WS_TABSTOP off the others of its group, so
// that Tab would reach only the selected one. Every option button stays a tab
// stop of its own here, in its place in the tab order.
void WinMainWindow::keep_options_tab_stops() {
  for (const Row& r : kLayout) {
    if (r.kind != Kind::Option) continue;
    HWND option = window_of(r.control);
    SetWindowLongPtrW(option, GWL_STYLE, GetWindowLongPtrW(option, GWL_STYLE) | WS_TABSTOP);
  }
}

// ---- Focus ----
//
// Win32 leaves the keyboard dead when the focused control is disabled or
// hidden, and a plain window forgets its focused control when it is
// deactivated. The window keeps both right itself, and keeps the control the
// logic focuses while the window is hidden or inactive for when it is next
// activated.

HWND WinMainWindow::current_focus() const {
  HWND f = GetFocus();
  if (f && (f == hwnd_.get() || IsChild(hwnd_.get(), f))) return f;
  return saved_focus_;
}

void WinMainWindow::set_focus_to(HWND target) {
  if (GetActiveWindow() == hwnd_.get() && IsWindowVisible(hwnd_.get())) {
    SetFocus(target);
  } else if (target != hwnd_.get()) {
    saved_focus_ = target;
  }
}

void WinMainWindow::move_focus_from(HWND leaving) {
  HWND next = GetNextDlgTabItem(hwnd_.get(), leaving, FALSE);
  set_focus_to(next && next != leaving ? next : hwnd_.get());
}

void WinMainWindow::on_activate(WPARAM wp) {
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND f = GetFocus();
    if (f && IsChild(hwnd_.get(), f)) saved_focus_ = f;
  } else {
    restore_focus();
    // With no control to take it, the window keeps the focus itself, so that
    // the keyboard still reaches the access keys.
    HWND f = GetFocus();
    if (f != hwnd_.get() && !IsChild(hwnd_.get(), f)) SetFocus(hwnd_.get());
  }
}

void WinMainWindow::restore_focus() {
  HWND target = saved_focus_;
  if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(hwnd_.get(), target, FALSE);
  if (target && target != hwnd_.get()) SetFocus(target);
}

}  // namespace holdrim::win
