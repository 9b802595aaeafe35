// FRMmain's window procedure, one small function per message, and the
// MainWindow interface the logic drives it through.
#include "windows/main_window.h"

#include <commctrl.h>

#include <optional>

#include "logic/geometry.h"
#include "logic/watchdog_block.h"
#include "win32/color.h"
#include "win32/secret_window_text.h"
#include "win32/utf.h"
#include "win32/wine.h"
#include "windows/accessible_names.h"
#include "windows/control_subclasses.h"
#include "windows/custom_controls.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

// LBLme's text over IMGspider, whose bottom rows are a pale sand colour.
constexpr COLORREF kTextOnSpider = RGB(0, 0, 0);
// The password boxes' text, readable on their fixed background.
constexpr COLORREF kBoxText = RGB(0, 0, 0);

}  // namespace

// ---- The window procedure ----

LRESULT WinMainWindow::handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) hwnd_.reset(hwnd);
  switch (msg) {
    case WM_COMMAND:
      // Menu and accelerator commands (lParam 0) do not exist here.
      if (lp) on_command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_HSCROLL:
      on_hscroll(reinterpret_cast<HWND>(lp));
      return 0;
    case WM_TIMER:
      if (timer_handler_) timer_handler_(wp);
      return 0;
    case WM_CTLCOLORSTATIC:
      return on_ctlcolor_static(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_CTLCOLOREDIT:
      return on_ctlcolor_edit(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_ACTIVATE:
      on_activate(wp);
      return 0;
    case WM_SETFOCUS:
      restore_focus();
      return 0;
    case WM_MOVE:
      caps_lock_.follow();
      break;
    // The thread's keyboard layout changed (Win+Space, the user's Alt+Shift,
    // the language bar); the default handling tells the controls too.
    case WM_INPUTLANGCHANGE:
      layout_.update();
      break;
    case WM_NEXTDLGCTL:
      on_next_dlg_ctl(wp, lp);
      return 0;
    // The window cannot be closed from its frame, nor by Alt+F4.
    case WM_CLOSE:
      return 0;
    // Nor maximised or sized, which it has no box or border for but which
    // any program can ask of it; a maximised prompt would stay so after the
    // unlock.
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
        case SC_MAXIMIZE:
        case SC_SIZE:
          return 0;
      }
      break;
    // A log-off or shutdown goes ahead. The program ends when the session
    // does, not when it is asked: another program may still refuse.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (session_events_) session_events_->on_end_session(wp != FALSE);
      return 0;
    // Group Policy was applied: the program's policy is read again. Only
    // the system and the program itself can hand a window this text (the
    // message cannot be posted, and the system copies it across processes).
    case WM_SETTINGCHANGE:
      if (session_events_ && lp &&
          CompareStringOrdinal(reinterpret_cast<LPCWSTR>(lp), -1, L"Policy", -1, TRUE) ==
              CSTR_EQUAL)
        session_events_->on_policy_changed();
      break;
    case WM_GETOBJECT:
      give_accessible_names_now();  // a screen reader is there
      break;
    // Sleep and hibernation. Windows sends both resumes after a wake the
    // user made, the automatic one alone after any other; each is answered.
    case WM_POWERBROADCAST:
      if (session_events_) {
        if (wp == PBT_APMSUSPEND) session_events_->on_suspend();
        if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) session_events_->on_wake();
      }
      return TRUE;
    // The watchdog, told to leave, asks before it goes.
    case kLockOverQuery:
      return session_events_ && session_events_->lock_over() ? kLockOverAnswer : 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK WinMainWindow::owner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Closing the owner would destroy FRMmain with it.
  if (msg == WM_CLOSE) return 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void WinMainWindow::on_command(int id, int code) {
  // IDOK and IDCANCEL, which the dialog manager would send for Enter and
  // Escape, are no control's id and fall out here.
  const std::optional<Control> c = control_from_id(id);
  if (!c || !events_) return;
  // Nothing happens under an open message box or chooser: a click posted to
  // Lock with the file chooser open would lock with a live chooser above the
  // cover.
  if (waiting_on_box()) return;
  // Only what a person can reach counts. A BM_CLICK posted by another program
  // still clicks a disabled or hidden button (Wine's buttons obey it), and
  // Exit or Options pressed that way while locked would undo the lock.
  HWND control = window_of(*c);
  if (code == BN_CLICKED && (!IsWindowEnabled(control) || !IsWindowVisible(control))) return;
  const Row& row = row_of(*c);
  switch (row.kind) {
    case Kind::CheckBox:
      // CHKmessage has key-down and mouse-down handlers besides its click.
      if (code == kNotifyKeyDown) events_->on_key_down(*c);
      if (code == kNotifyMouseDown) events_->on_mouse_down(*c);
      [[fallthrough]];
    case Kind::Button:
    case Kind::Swatch:
      if (code == BN_CLICKED) events_->on_click(*c);
      break;
    case Kind::Option:
      if (code != BN_CLICKED) break;
      keep_options_tab_stops();
      events_->on_click(*c);
      break;
    case Kind::TextBox:
      // The password boxes have no change handler.
      if (code == EN_CHANGE && !has(row, kPassword)) events_->on_change(*c);
      break;
    default:
      break;
  }
}

// Slider1 moved: the trackbar reports every step of a drag and every key, and
// the logic hears of each change of value.
void WinMainWindow::on_hscroll(HWND from) {
  if (from != window_of(Control::Slider1) || waiting_on_box()) return;
  const int value = slider_value();
  if (value == slider_seen_) return;
  slider_seen_ = value;
  if (events_) events_->on_change(Control::Slider1);
}

LRESULT WinMainWindow::on_ctlcolor_static(HDC dc, HWND from) {
  if (from == window_of(Control::LBLme) && under_lblme_) {
    SetBkMode(dc, TRANSPARENT);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    // Written on the picture, not on the window: its colour is the one the
    // picture's light bottom band was drawn for, whatever the colour scheme.
    SetTextColor(dc, kTextOnSpider);
    return reinterpret_cast<LRESULT>(under_lblme_.get());
  }
  return DefWindowProcW(hwnd_.get(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(from));
}

LRESULT WinMainWindow::on_ctlcolor_edit(HDC dc, HWND from) {
  const std::optional<Control> c = control_from_id(GetDlgCtrlID(from));
  if (c && has(row_of(*c), kWhite)) {
    // A fixed background needs a fixed text colour: the scheme's window text
    // could be white (high contrast) on this white.
    SetBkColor(dc, kBoxBackground);
    SetTextColor(dc, kBoxText);
    return reinterpret_cast<LRESULT>(white_.get());
  }
  return DefWindowProcW(hwnd_.get(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(from));
}

// ---- Bands ----

bool WinMainWindow::in_lower_band(HWND child) const {
  for (const Row& r : kLayout)
    if (window_of(r.control) == child) return r.band == Band::Lower;
  return false;
}

void WinMainWindow::apply_visibility(Control c) {
  const bool shown = visible_[static_cast<int>(c)] && (row_of(c).band == Band::Upper || expanded_);
  ShowWindow(window_of(c), shown ? SW_SHOWNA : SW_HIDE);
}

void WinMainWindow::apply_band() {
  expanded_ = height_twips_ > kCollapsedAtMost;
  if (!built_) return;  // the building applies it
  for (const Row& r : kLayout) apply_visibility(r.control);
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const bool lower = kLines[i].frame && row_of(*kLines[i].frame).band == Band::Lower;
    ShowWindow(lines_[i], !lower || expanded_ ? SW_SHOWNA : SW_HIDE);
  }
}

// ---- MainWindow ----

double WinMainWindow::width() const {
  RECT r;
  GetWindowRect(hwnd_.get(), &r);
  const int w = r.right - r.left;
  // Report the size as it was set while the window still has it, so that a
  // width set in twips reads back the same.
  return w == px_x(width_twips_) ? width_twips_ : pixels_to_twips(w, dpi_x_);
}

double WinMainWindow::height() const {
  RECT r;
  GetWindowRect(hwnd_.get(), &r);
  const int ht = r.bottom - r.top;
  return ht == px_y(height_twips_) ? height_twips_ : pixels_to_twips(ht, dpi_y_);
}

void WinMainWindow::set_width(double twips) {
  width_twips_ = twips;
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, px_x(twips), px_y(height()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinMainWindow::set_height(double twips) {
  const double old_width = width();
  const bool was_expanded = expanded_;
  HWND focus = current_focus();
  height_twips_ = twips;
  if (was_expanded && twips <= kCollapsedAtMost) {
    apply_band();
    if (focus && in_lower_band(focus)) {
      HWND options = window_of(Control::CMDoptions);
      if (IsWindowEnabled(options) && (GetWindowLongPtrW(options, GWL_STYLE) & WS_VISIBLE))
        set_focus_to(options);
      else
        move_focus_from(options);
    }
  }
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, px_x(old_width), px_y(twips),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!was_expanded) apply_band();
}

void WinMainWindow::move(double left, double top) {
  SetWindowPos(hwnd_.get(), nullptr, px_x(left), px_y(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect WinMainWindow::title_bar() const {
  RECT outer;
  GetWindowRect(hwnd_.get(), &outer);
  POINT client{0, 0};
  ClientToScreen(hwnd_.get(), &client);  // the caption ends where the client area starts
  return {pixels_to_twips(outer.left, dpi_x_), pixels_to_twips(outer.top, dpi_y_),
          pixels_to_twips(outer.right, dpi_x_), pixels_to_twips(client.y, dpi_y_)};
}

Rect WinMainWindow::work_area() const {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTONEAREST), &info))
    work = info.rcWork;
  return {pixels_to_twips(work.left, dpi_x_), pixels_to_twips(work.top, dpi_y_),
          pixels_to_twips(work.right, dpi_x_), pixels_to_twips(work.bottom, dpi_y_)};
}

void WinMainWindow::show() {
  ensure_built();
  layout_.update();
  // In front of every window of the program: the lock screen is topmost
  // while locked, so then this window is too (set_always_on_top).
  SetWindowPos(hwnd_.get(), on_top_ ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // Under an open message box the box keeps the keyboard: it goes along above
  // the window, as owned windows do.
  HWND active = waiting_on_box() ? GetLastActivePopup(hwnd_.get()) : hwnd_.get();
  SetForegroundWindow(active);
  SetActiveWindow(active);
}

bool WinMainWindow::waiting_on_box() const { return !IsWindowEnabled(hwnd_.get()); }

void WinMainWindow::hide() { ShowWindow(hwnd_.get(), SW_HIDE); }

bool WinMainWindow::visible() const { return IsWindowVisible(hwnd_.get()) != FALSE; }

void WinMainWindow::set_always_on_top(bool on) {
  on_top_ = on;
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(hwnd_.get(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  if (on || !running_under_wine()) return;
  // Wine keeps an owned window just above its owner, and with our hidden
  // owner right below us that puts the window back among the topmost ones:
  // the call succeeds and nothing changes. Let go of the owner for the one
  // call.
  if (!(GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
  SetWindowLongPtrW(hwnd_.get(), GWLP_HWNDPARENT, 0);
  SetWindowPos(hwnd_.get(), HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  SetWindowLongPtrW(hwnd_.get(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_.get()));
}

void WinMainWindow::focus(Control c) { set_focus_to(window_of(c)); }

void WinMainWindow::select_all(Control c) {
  if (row_of(c).kind == Kind::TextBox) SendMessageW(window_of(c), EM_SETSEL, 0, -1);
}

// Each UTF-16 unit as the keyboard's WM_CHAR: the box puts it at its caret,
// over the selection, and keeps to its limit.
void WinMainWindow::type_into(Control c, std::string_view text) {
  if (row_of(c).kind != Kind::TextBox) return;
  HWND box = window_of(c);
  std::u16string units = utf16_from_utf8(text);
  for (char16_t unit : units) SendMessageW(box, WM_CHAR, unit, 1);
  secure_zero(units.data(), units.size() * sizeof(char16_t));  // a character of the password
}

std::string WinMainWindow::text(Control c) const { return narrow(window_text(window_of(c))); }

SecretText WinMainWindow::secret_text(Control c) const { return window_secret_text(window_of(c)); }

void WinMainWindow::wipe_text(Control c) { wipe_window_text(window_of(c)); }

void WinMainWindow::set_text(Control c, std::string_view text) {
  SetWindowTextW(window_of(c), widen(text).c_str());
  if (has(row_of(c), kAutoSize)) size_to_text(c);
}

void WinMainWindow::set_visible(Control c, bool visible) {
  const bool had_focus = current_focus() == window_of(c);
  visible_[static_cast<int>(c)] = visible;
  apply_visibility(c);
  // The keyboard layout shows where the confirm box is not: in the password
  // prompt.
  if (c == Control::TXTpwd2) layout_.show(!visible);
  if (had_focus && !visible) move_focus_from(window_of(c));
}

void WinMainWindow::set_enabled(Control c, bool enabled) {
  const bool had_focus = current_focus() == window_of(c);
  EnableWindow(window_of(c), enabled ? TRUE : FALSE);
  if (had_focus && !enabled) move_focus_from(window_of(c));
}

bool WinMainWindow::enabled(Control c) const { return IsWindowEnabled(window_of(c)) != FALSE; }

bool WinMainWindow::checked(Control c) const {
  const Kind k = row_of(c).kind;
  if (k != Kind::CheckBox && k != Kind::Option) return false;
  return SendMessageW(window_of(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int WinMainWindow::slider_value() const {
  return static_cast<int>(SendMessageW(window_of(Control::Slider1), TBM_GETPOS, 0, 0));
}

void WinMainWindow::set_swatch_color(Color color) {
  holdrim::win::set_swatch_color(window_of(Control::PICcolor), to_colorref(color));
}

void WinMainWindow::set_checked(Control c, bool on) {
  const Kind k = row_of(c).kind;
  if (k != Kind::CheckBox && k != Kind::Option) return;
  SendMessageW(window_of(c), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  if (k == Kind::Option) keep_options_tab_stops();
}

void WinMainWindow::set_slider_value(int value) {
  // Set by the logic, not moved: no change is reported for it.
  slider_seen_ = value;
  SendMessageW(window_of(Control::Slider1), TBM_SETPOS, TRUE, value);
}

}  // namespace holdrim::win
