// FRMmain in raw Win32: a fixed dialog-framed window built from the layout
// table, owned by a hidden window that keeps it off the task bar.
//
// One class in three files, by job: main_window_build.cpp builds the window
// and its controls from the layout table, main_window.cpp holds the window
// procedure and the MainWindow interface, and main_window_keys.cpp the
// keyboard and focus rules the dialog manager cannot keep.
#pragma once

#include <windows.h>

#include <array>
#include <bitset>
#include <functional>

#include "logic/ui.h"
#include "win32/handle.h"
#include "windows/caps_lock_warning.h"
#include "windows/layout_indicator.h"
#include "windows/main_layout.h"

namespace holdrim::win {

class WinMainWindow final : public MainWindow {
 public:
  // Creates the owner and FRMmain, hidden, at the collapsed size; its
  // controls come when first needed (ensure_built).
  explicit WinMainWindow(HINSTANCE instance);
  // Out of line, in one place: the windows go as the members say.
  ~WinMainWindow() override;
  WinMainWindow(const WinMainWindow&) = delete;
  WinMainWindow& operator=(const WinMainWindow&) = delete;

  HWND hwnd() const { return hwnd_.get(); }
  // The hidden owner of the program's windows.
  HWND owner() const { return owner_.get(); }

  void set_events(MainWindowEvents* events) { events_ = events; }
  // WM_ENDSESSION.
  void set_session_events(SystemEvents* events) { session_events_ = events; }
  // WM_TIMER of the window, with the timer's id.
  void set_timer_handler(std::function<void(UINT_PTR)> handler) {
    timer_handler_ = std::move(handler);
  }

  // The message loop's keyboard step, before TranslateMessage and
  // DispatchMessage: true when the message has been dealt with.
  bool pre_translate(MSG& msg);

  // MainWindow.
  double width() const override;
  double height() const override;
  void set_width(double twips) override;
  void set_height(double twips) override;
  void move(double left, double top) override;
  Rect title_bar() const override;
  Rect work_area() const override;
  void show() override;
  void hide() override;
  bool visible() const override;
  void set_always_on_top(bool on) override;
  void focus(Control c) override;
  void select_all(Control c) override;
  void type_into(Control c, std::string_view text) override;
  std::string text(Control c) const override;
  SecretText secret_text(Control c) const override;
  void wipe_text(Control c) override;
  void set_text(Control c, std::string_view text) override;
  void set_visible(Control c, bool visible) override;
  void set_enabled(Control c, bool enabled) override;
  bool enabled(Control c) const override;
  bool checked(Control c) const override;
  int slider_value() const override;
  void set_swatch_color(Color color) override;
  void set_checked(Control c, bool checked) override;
  void set_slider_value(int value) override;

 private:
  // The password boxes' fixed background, readable in every colour scheme.
  static constexpr COLORREF kBoxBackground = RGB(255, 255, 255);

  // main_window_build.cpp: building the window from the layout table, on
  // first need.
  void ensure_built();
  void register_classes();
  void measure_dpi();
  void create_fonts();
  void create_controls();
  HWND create_control(const Row& row);
  HWND create_line(const LineRow& line);
  void size_to_text(Control c);
  void load_pictures();
  void load_icons();
  void name_for_screen_readers();
  // Twips to pixels, at the screen's dots per inch: the one place.
  int px_x(double twips) const;
  int px_y(double twips) const;
  RECT rect_of(std::optional<Control> frame, int left, int top, int right, int bottom) const;

  // main_window.cpp: the window procedure, one function per message.
  static LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void on_command(int id, int code);
  void on_hscroll(HWND from);
  LRESULT on_ctlcolor_static(HDC dc, HWND from);
  LRESULT on_ctlcolor_edit(HDC dc, HWND from);

  // The control, the window's contents built first if need be.
  HWND window_of(Control c) const;
  // The lower band takes no input while collapsed: hidden, so that neither
  // the mouse, nor Tab, nor an access key reaches it.
  void apply_band();
  void apply_visibility(Control c);
  bool in_lower_band(HWND child) const;

  // A message box or chooser of the program is open over the window, which
  // is disabled meanwhile.
  bool waiting_on_box() const;

  // main_window_keys.cpp: the keyboard and the focus, where the dialog
  // manager cannot give what the window needs.
  void report_user_input(const MSG& msg);
  bool repeats_a_key_pressed_elsewhere(const MSG& msg);
  void on_enter_or_escape(MSG& msg);
  void on_next_dlg_ctl(WPARAM wp, LPARAM lp);
  void keep_options_tab_stops();
  void on_activate(WPARAM wp);
  HWND current_focus() const;
  void set_focus_to(HWND target);
  void move_focus_from(HWND leaving);
  void restore_focus();

  HINSTANCE instance_;
  std::array<HWND, kControlCount> controls_{};
  std::array<bool, kControlCount> visible_{};  // as the logic set it
  std::array<HWND, kLines.size()> lines_{};
  int dpi_x_ = 96;
  int dpi_y_ = 96;
  Font font_;
  Font title_font_;
  Bitmap spider_;      // IMGspider at its box size
  Brush under_lblme_;  // the part of IMGspider that lies under LBLme
  Icon logo_;
  Icon icon_big_;
  Icon icon_small_;
  Brush white_;
  CapsLockWarning caps_lock_;
  LayoutIndicator layout_;
  bool built_ = false;
  bool expanded_ = false;
  bool on_top_ = false;
  double width_twips_ = kWindowWidth;
  double height_twips_ = kCollapsedHeight;
  int slider_seen_ = 1;
  HWND saved_focus_ = nullptr;          // the control to focus when the window is next activated
  std::bitset<256> keys_pressed_here_;  // keys whose press this window saw, until released
  MainWindowEvents* events_ = nullptr;
  SystemEvents* session_events_ = nullptr;
  std::function<void(UINT_PTR)> timer_handler_;
  // Last, so that they go first: FRMmain, then its owner, while everything
  // the window procedure uses, and the fonts, brushes, bitmaps and icons the
  // windows show, are still there.
  Window owner_;
  Window hwnd_;  // FRMmain, from WM_NCCREATE on
};

}  // namespace holdrim::win
