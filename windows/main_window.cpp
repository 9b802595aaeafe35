#include "windows/main_window.h"

#include <commctrl.h>

#include <optional>
#include <utility>
#include <vector>

#include "logic/geometry.h"
#include "logic/texts.h"
#include "resources/resource.h"
#include "win32/color.h"
#include "win32/dc.h"
#include "win32/screen_dpi.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/window_proc.h"
#include "windows/custom_controls.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

constexpr int kSliderMin = 1;
constexpr int kSliderMax = 59;
constexpr int kSliderLine = 1;
constexpr int kSliderPage = 10;
constexpr int kSliderTicEvery = 6;
// Far above any real password or message, and small enough that another
// program cannot fill the program's memory through a box.
constexpr int kTextLimit = 4096;

bool has(const Row& row, std::uint32_t state) { return (row.state & state) != 0; }

// LBLme's text over IMGspider, whose bottom rows are a pale sand colour.
constexpr COLORREF kTextOnSpider = RGB(0, 0, 0);
// The password boxes' fixed colours, readable in every colour scheme.
constexpr COLORREF kBoxBackground = RGB(255, 255, 255);
constexpr COLORREF kBoxText = RGB(0, 0, 0);

// The order the controls are created in, which is their z-order, top first.
// The tab order is the z-order of the tab stops, so they come first, in tab
// order, each naming label just before its control; LBLme lies above
// IMGspider; frames come last so that they lie below the controls inside
// them. The lines go between the pictures and the frames.
std::vector<const Row*> tab_stops_in_order() {
  std::vector<const Row*> rows;
  for (int place = 0;; ++place) {
    const Row* found = nullptr;
    for (const Row& r : kLayout)
      if (r.tab == place) found = &r;
    if (!found) break;
    rows.push_back(found);
  }
  return rows;
}

const Row* label_for(Control named) {
  for (const LabelRow& l : kLabelsFor)
    if (l.named == named) return &row_of(l.label);
  return nullptr;
}

bool names_a_control(Control c) {
  for (const LabelRow& l : kLabelsFor)
    if (l.label == c) return true;
  return false;
}

std::vector<const Row*> rows_without_tab(bool frames) {
  std::vector<const Row*> overlays, rest;
  for (const Row& r : kLayout) {
    if (r.tab >= 0 || (r.kind == Kind::Frame) != frames || names_a_control(r.control)) continue;
    (has(r, kOverlay) ? overlays : rest).push_back(&r);
  }
  overlays.insert(overlays.end(), rest.begin(), rest.end());
  return overlays;
}

HICON load_icon(HINSTANCE instance, int id, int width, int height) {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, 0));
}

}  // namespace

// ---- Building ----

MainWindowImpl::MainWindowImpl(HINSTANCE instance) : instance_(instance) {
  measure_dpi();
  register_classes();

  owner_ = CreateWindowExW(0, kOwnerClass, L"Holdrim2", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           instance_, nullptr);
  // No system menu and no minimise or maximise box: the frame offers no way
  // to close the window.
  CreateWindowExW(WS_EX_DLGMODALFRAME, kMainClass, kMainCaption,
                  WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 0, 0, px_x(kWindowWidth),
                  px_y(kCollapsedHeight), owner_, nullptr, instance_, this);
}

// The window's contents come when first needed: the first showing, or the
// logic's first word with a control. The start-up notice, which the logic
// shows before either, then comes up without waiting for a window that a No
// never shows. The hidden window looks the same to the user either way.
void MainWindowImpl::ensure_built() {
  if (built_ || !hwnd_) return;
  built_ = true;
  // What the building does is no event of the user's: the logic hears none.
  MainWindowEvents* events = std::exchange(events_, nullptr);
  create_fonts();
  white_.reset(CreateSolidBrush(kBoxBackground));
  load_icons();
  create_controls();
  load_pictures();
  apply_band();
  saved_focus_ = h(Control::CMDexit);  // the first tab stop has the focus at first showing
  events_ = events;
}

MainWindowImpl::~MainWindowImpl() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (owner_) DestroyWindow(owner_);
  // The fonts, brushes and bitmaps go with their members, after the windows
  // that use them.
  for (HICON i : {logo_, icon_big_, icon_small_})
    if (i) DestroyIcon(i);
}

void MainWindowImpl::register_classes() {
  register_control_classes(instance_);
  register_window_class(instance_, {.name = kOwnerClass, .proc = owner_proc});
  register_window_class(instance_, {.name = kMainClass,
                                    .proc = window_proc<&MainWindowImpl::handle_message>,
                                    .style = CS_NOCLOSE,  // Alt+F4 posts no close request
                                    .cursor = arrow_cursor(),
                                    .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
}

void MainWindowImpl::measure_dpi() {
  dpi_x_ = screen_dpi(LOGPIXELSX);
  dpi_y_ = screen_dpi(LOGPIXELSY);
}

HWND MainWindowImpl::h(Control c) const {
  // Building on first need changes nothing the logic could tell: a control
  // reads and behaves the same whenever it was made.
  const_cast<MainWindowImpl*>(this)->ensure_built();
  return controls_[static_cast<int>(c)];
}

int MainWindowImpl::px_x(double twips) const { return twips_to_pixels(twips, dpi_x_); }
int MainWindowImpl::px_y(double twips) const { return twips_to_pixels(twips, dpi_y_); }

RECT MainWindowImpl::rect_of(std::optional<Control> frame, int left, int top, int right,
                             int bottom) const {
  if (frame) {
    const Row& f = row_of(*frame);
    left += f.left;
    right += f.left;
    top += f.top;
    bottom += f.top;
  }
  // Edges are converted, not sizes, so that neighbouring boxes stay aligned.
  return {px_x(left), px_y(top), px_x(right), px_y(bottom)};
}

void MainWindowImpl::create_fonts() {
  // MS Sans Serif at 8 point: the font the layout's boxes were made for (the
  // system maps the name to its nearest face where the bitmap font is gone).
  // The stock object is sized for 96 DPI only, so the size is made here for
  // the real DPI.
  LOGFONTW face{};
  if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face)) {
    face.lfHeight = -MulDiv(8, dpi_y_, 72);
    face.lfWidth = 0;
    wcscpy_s(face.lfFaceName, L"MS Sans Serif");
    font_.reset(CreateFontIndirectW(&face));
  }
  // LBLtitle: MS Sans Serif 13.5 point.
  title_font_.reset(CreateFontW(-MulDiv(135, dpi_y_, 720), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif"));
}

void MainWindowImpl::load_icons() {
  icon_big_ =
      load_icon(instance_, IDI_HOLDRIM2, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  icon_small_ = load_icon(instance_, IDI_HOLDRIM2, GetSystemMetrics(SM_CXSMICON),
                          GetSystemMetrics(SM_CYSMICON));
  if (icon_big_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_big_));
  if (icon_small_)
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small_));
}

void MainWindowImpl::create_controls() {
  for (const Row* r : tab_stops_in_order()) {
    if (const Row* label = label_for(r->control))
      controls_[static_cast<int>(label->control)] = create_control(*label);
    controls_[static_cast<int>(r->control)] = create_control(*r);
  }
  bool first = true;
  for (const Row* r : rows_without_tab(false)) {
    HWND made = create_control(*r);
    // The tab stops end here: arrow keys, which move within a group, never
    // wander into the labels and pictures.
    if (first) SetWindowLongPtrW(made, GWL_STYLE, GetWindowLongPtrW(made, GWL_STYLE) | WS_GROUP);
    first = false;
    controls_[static_cast<int>(r->control)] = made;
  }
  for (std::size_t i = 0; i < kLines.size(); ++i) lines_[i] = create_line(kLines[i]);
  for (const Row* r : rows_without_tab(true))
    controls_[static_cast<int>(r->control)] = create_control(*r);

  for (const Row& r : kLayout) visible_[static_cast<int>(r.control)] = !has(r, kHidden);
  for (const Row& r : kLayout)
    if (has(r, kAutoSize)) size_to_text(r.control);
  // TXTmessage starts with the wrong-password message the logic starts with,
  // kept in one place. The logic hears no events while the window is built,
  // so this is no change.
  SetWindowTextW(h(Control::TXTmessage), widen(text::kInitialWrongPasswordMessage).c_str());
}

HWND MainWindowImpl::create_control(const Row& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ex_style = 0;
  if (row.tab >= 0) style |= WS_TABSTOP;
  if (has(row, kGroup)) style |= WS_GROUP;
  if (has(row, kDisabled)) style |= WS_DISABLED;
  const wchar_t* cls = L"BUTTON";
  switch (row.kind) {
    case Kind::Picture:
      cls = kImageClass;
      break;
    case Kind::Label:
      cls = L"STATIC";
      style |= SS_NOPREFIX | (has(row, kWrap) ? SS_LEFT : SS_LEFTNOWORDWRAP);
      break;
    case Kind::TextBox:
      cls = L"EDIT";
      style |= ES_LEFT | ES_AUTOHSCROLL | (has(row, kPassword) ? ES_PASSWORD : 0);
      ex_style |= WS_EX_CLIENTEDGE;
      break;
    case Kind::Button:
      style |= BS_PUSHBUTTON;
      break;  // never BS_DEFPUSHBUTTON
    case Kind::CheckBox:
      style |= BS_AUTOCHECKBOX | BS_MULTILINE;
      break;
    case Kind::Option:
      style |= BS_AUTORADIOBUTTON;
      break;
    case Kind::Frame:
      style |= BS_GROUPBOX;
      break;
    case Kind::Slider:
      cls = TRACKBAR_CLASSW;
      style |= TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS;
      break;
    case Kind::Swatch:
      cls = kSwatchClass;
      style |= WS_BORDER;
      break;
  }
  const RECT r = rect_of(row.frame, row.left, row.top, row.left + row.width, row.top + row.height);
  HWND hwnd = CreateWindowExW(
      ex_style, cls, row.caption, style, r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(row.control))), instance_, nullptr);
  SendMessageW(hwnd, WM_SETFONT,
               reinterpret_cast<WPARAM>(has(row, kTitleFont) ? title_font_.get() : font_.get()),
               FALSE);

  switch (row.kind) {
    case Kind::TextBox:
      SendMessageW(hwnd, EM_SETLIMITTEXT, kTextLimit, 0);
      SetWindowSubclass(hwnd, text_box_proc, 0, 0);
      if (has(row, kPassword)) SendMessageW(hwnd, EM_SETPASSWORDCHAR, L'*', 0);
      break;
    case Kind::CheckBox:
      SetWindowSubclass(hwnd, check_box_proc, 0, reinterpret_cast<DWORD_PTR>(this));
      [[fallthrough]];
    case Kind::Option:
      if (has(row, kChecked)) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case Kind::Frame:
      SetWindowSubclass(hwnd, frame_proc, 0, reinterpret_cast<DWORD_PTR>(this));
      break;
    case Kind::Slider:
      SendMessageW(hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(kSliderMin, kSliderMax));
      SendMessageW(hwnd, TBM_SETLINESIZE, 0, kSliderLine);
      SendMessageW(hwnd, TBM_SETPAGESIZE, 0, kSliderPage);
      SendMessageW(hwnd, TBM_SETTICFREQ, kSliderTicEvery, 0);
      SendMessageW(hwnd, TBM_SETPOS, TRUE, kSliderMin);
      slider_seen_ = kSliderMin;
      break;
    case Kind::Swatch:
      holdrim::win::set_swatch_color(hwnd, to_colorref(kBlack));
      break;
    default:
      break;
  }
  return hwnd;
}

HWND MainWindowImpl::create_line(const LineRow& line) {
  RECT r = rect_of(line.frame, line.x1, line.y1, line.x2, line.y2);
  r.bottom = r.top + 1;  // one pixel thick at every DPI
  if (r.right <= r.left) r.right = r.left + 1;
  HWND hwnd = CreateWindowExW(0, kLineClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED, r.left,
                              r.top, r.right - r.left, 1, hwnd_, nullptr, instance_, nullptr);
  set_line_color(hwnd, to_colorref(line.color));
  return hwnd;
}

// LBLtitle and LBLme: exactly as large as their one line of text.
void MainWindowImpl::size_to_text(Control c) {
  HWND label = h(c);
  const std::wstring text = window_text(label);
  SIZE size{};
  TEXTMETRICW metrics{};
  {
    WindowDc dc(label);
    SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    GetTextMetricsW(dc.get(), &metrics);
  }
  SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A missing picture resource leaves its box blank.
void MainWindowImpl::load_pictures() {
  HWND spider = h(Control::IMGspider);
  RECT box;
  GetClientRect(spider, &box);
  const Bitmap source(static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_SPIDER),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  spider_.reset(stretch_bitmap(source.get(), box.right, box.bottom));
  set_image_bitmap(spider, spider_.get());

  // LBLme is drawn over the picture: its background is the piece of the
  // picture it covers, so its text looks written on the spider.
  if (spider_) {
    RECT label;
    GetWindowRect(h(Control::LBLme), &label);
    MapWindowPoints(nullptr, spider, reinterpret_cast<POINT*>(&label), 2);
    const Bitmap piece(crop_bitmap(spider_.get(), label.left, label.top, label.right - label.left,
                                   label.bottom - label.top));
    if (piece) under_lblme_.reset(CreatePatternBrush(piece.get()));
  }

  HWND logo = h(Control::IMGLogo);
  GetClientRect(logo, &box);
  logo_ = load_icon(instance_, IDI_LOGO, box.right, box.bottom);
  set_image_icon(logo, logo_);
}

// ---- The window procedure ----

LRESULT MainWindowImpl::handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) hwnd_ = hwnd;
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
    case WM_NEXTDLGCTL:
      on_next_dlg_ctl(wp, lp);
      return 0;
    // The window cannot be closed from its frame, nor by Alt+F4.
    case WM_CLOSE:
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_CLOSE) return 0;
      break;
    // A log-off or shutdown goes ahead. The program ends when the session
    // does, not when it is asked: another program may still refuse.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (session_events_) session_events_->on_end_session(wp != FALSE);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK MainWindowImpl::owner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Closing the owner would destroy FRMmain with it.
  if (msg == WM_CLOSE) return 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// CHKmessage reports key-down and mouse-down besides its click.
LRESULT CALLBACK MainWindowImpl::check_box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                                DWORD_PTR ref) {
  auto self = reinterpret_cast<MainWindowImpl*>(ref);
  if (self->events_ && !self->waiting_on_box()) {
    if (msg == WM_KEYDOWN) self->events_->on_key_down(Control::CHKmessage);
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
      self->events_->on_mouse_down(Control::CHKmessage);
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, check_box_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The limit of a text box holds for typing and pasting only; WM_SETTEXT, which
// any program can send, is let through whatever its length. A longer text is
// refused as an edit control refuses one it has no room for.
LRESULT CALLBACK MainWindowImpl::text_box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                               DWORD_PTR) {
  if (msg == WM_SETTEXT && lp) {
    const auto* text = reinterpret_cast<const wchar_t*>(lp);
    if (wcsnlen(text, kTextLimit + 1) > kTextLimit) return FALSE;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, text_box_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// A group box paints only its edge and caption; the window, which clips its
// children, leaves the inside to it.
LRESULT CALLBACK MainWindowImpl::frame_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                            DWORD_PTR) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, frame_proc, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

void MainWindowImpl::on_command(int id, int code) {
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
  HWND control = h(*c);
  if (code == BN_CLICKED && (!IsWindowEnabled(control) || !IsWindowVisible(control))) return;
  const Row& row = row_of(*c);
  switch (row.kind) {
    case Kind::Button:
    case Kind::CheckBox:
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

// Checking an option button takes WS_TABSTOP off the others of its group, so
// that Tab would reach only the selected one. Every option button stays a tab
// stop of its own here, in its place in the tab order.
void MainWindowImpl::keep_options_tab_stops() {
  for (const Row& r : kLayout) {
    if (r.kind != Kind::Option) continue;
    HWND option = h(r.control);
    SetWindowLongPtrW(option, GWL_STYLE, GetWindowLongPtrW(option, GWL_STYLE) | WS_TABSTOP);
  }
}

// Slider1 moved: the trackbar reports every step of a drag and every key, and
// the logic hears of each change of value.
void MainWindowImpl::on_hscroll(HWND from) {
  if (from != h(Control::Slider1) || waiting_on_box()) return;
  const int value = slider_value();
  if (value == slider_seen_) return;
  slider_seen_ = value;
  if (events_) events_->on_change(Control::Slider1);
}

LRESULT MainWindowImpl::on_ctlcolor_static(HDC dc, HWND from) {
  if (from == h(Control::LBLme) && under_lblme_) {
    SetBkMode(dc, TRANSPARENT);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    // Written on the picture, not on the window: its colour is the one the
    // picture's light bottom band was drawn for, whatever the colour scheme.
    SetTextColor(dc, kTextOnSpider);
    return reinterpret_cast<LRESULT>(under_lblme_.get());
  }
  return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(from));
}

LRESULT MainWindowImpl::on_ctlcolor_edit(HDC dc, HWND from) {
  const std::optional<Control> c = control_from_id(GetDlgCtrlID(from));
  if (c && has(row_of(*c), kWhite)) {
    // A fixed background needs a fixed text colour: the scheme's window text
    // could be white (high contrast) on this white.
    SetBkColor(dc, kBoxBackground);
    SetTextColor(dc, kBoxText);
    return reinterpret_cast<LRESULT>(white_.get());
  }
  return DefWindowProcW(hwnd_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(from));
}

// ---- Keyboard ----

bool MainWindowImpl::pre_translate(MSG& msg) {
  // Only the main window's own keys: the lock screen, message boxes and the
  // choosers see theirs untouched, also while this window is hidden.
  if (!hwnd_ || (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd))) return false;
  if (repeats_a_key_pressed_elsewhere(msg)) return true;
  // Enter and Escape are taken before the dialog manager sees them. It would
  // turn them into IDOK and IDCANCEL for a default and a cancel button, and
  // this window has neither: Enter presses only a push button that has the
  // focus, or, in a text box, goes to the logic (the prompt's box presses
  // Unlock with it), and Escape does nothing.
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
    on_enter_or_escape(msg);
    return true;
  }
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// A key held down since it was pressed in another window does not repeat
// into this one: the key that called the prompt on the lock screen would
// otherwise type itself into the box, and Enter held on a message box's OK
// would press Unlock again and again.
bool MainWindowImpl::repeats_a_key_pressed_elsewhere(const MSG& msg) {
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

void MainWindowImpl::on_enter_or_escape(MSG& msg) {
  HWND focus = GetFocus();
  const std::optional<Control> c = control_from_id(focus ? GetDlgCtrlID(focus) : 0);
  if (!c || GetParent(focus) != hwnd_) return;
  if (*c == Control::CHKmessage) {
    DispatchMessageW(&msg);  // a key-down like any other for the check box
  } else if (msg.wParam == VK_RETURN && row_of(*c).kind == Kind::Button) {
    SendMessageW(focus, BM_CLICK, 0, 0);
  } else if (msg.wParam == VK_RETURN && row_of(*c).kind == Kind::TextBox && events_) {
    events_->on_enter(*c);  // the logic decides: in the prompt, Unlock
  }
}

// The dialog manager asks for the next control through WM_NEXTDLGCTL, which
// only a dialog procedure answers; this window is not a dialog.
void MainWindowImpl::on_next_dlg_ctl(WPARAM wp, LPARAM lp) {
  HWND target = lp ? reinterpret_cast<HWND>(wp)
                   : GetNextDlgTabItem(hwnd_, current_focus(), wp != 0 ? TRUE : FALSE);
  // The arrow keys step through the group in window order, statics included
  // (Wine's dialog manager does not skip them). A naming label lies just
  // before its control, so stepping onto it means stepping onto the control,
  // as before the label was put there.
  for (const LabelRow& l : kLabelsFor)
    if (target && target == h(l.label)) target = h(l.named);
  if (!target) return;
  SetFocus(target);
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageW(target, EM_SETSEL, 0, -1);
}

// ---- Focus ----
//
// Win32 leaves the keyboard dead when the focused control is disabled or
// hidden, and a plain window (unlike a dialog) forgets its focused control
// when it is deactivated. The window keeps both right itself.

HWND MainWindowImpl::current_focus() const {
  HWND f = GetFocus();
  if (f && (f == hwnd_ || IsChild(hwnd_, f))) return f;
  return saved_focus_;
}

void MainWindowImpl::set_focus_to(HWND target) {
  if (GetActiveWindow() == hwnd_ && IsWindowVisible(hwnd_)) {
    SetFocus(target);
  } else if (target != hwnd_) {
    saved_focus_ = target;
  }
}

void MainWindowImpl::move_focus_from(HWND leaving) {
  HWND next = GetNextDlgTabItem(hwnd_, leaving, FALSE);
  set_focus_to(next && next != leaving ? next : hwnd_);
}

void MainWindowImpl::on_activate(WPARAM wp) {
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND f = GetFocus();
    if (f && IsChild(hwnd_, f)) saved_focus_ = f;
  } else {
    restore_focus();
    // With no control to take it, the window keeps the focus itself, so that
    // the keyboard still reaches the access keys.
    HWND f = GetFocus();
    if (f != hwnd_ && !IsChild(hwnd_, f)) SetFocus(hwnd_);
  }
}

void MainWindowImpl::restore_focus() {
  HWND target = saved_focus_;
  if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(hwnd_, target, FALSE);
  if (target && target != hwnd_) SetFocus(target);
}

// ---- Bands ----

bool MainWindowImpl::in_lower_band(HWND child) const {
  for (const Row& r : kLayout)
    if (h(r.control) == child) return r.band == Band::Lower;
  return false;
}

void MainWindowImpl::apply_visibility(Control c) {
  const bool shown = visible_[static_cast<int>(c)] && (row_of(c).band == Band::Upper || expanded_);
  ShowWindow(h(c), shown ? SW_SHOWNA : SW_HIDE);
}

void MainWindowImpl::apply_band() {
  expanded_ = height_twips_ > kCollapsedAtMost;
  if (!built_) return;  // the building applies it
  for (const Row& r : kLayout) apply_visibility(r.control);
  for (std::size_t i = 0; i < kLines.size(); ++i) {
    const bool lower = kLines[i].frame && row_of(*kLines[i].frame).band == Band::Lower;
    ShowWindow(lines_[i], !lower || expanded_ ? SW_SHOWNA : SW_HIDE);
  }
}

// ---- MainWindow ----

double MainWindowImpl::width() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  const int w = r.right - r.left;
  // Report the size as it was set while the window still has it, so that a
  // width set in twips reads back the same.
  return w == px_x(width_twips_) ? width_twips_ : pixels_to_twips(w, dpi_x_);
}

double MainWindowImpl::height() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  const int ht = r.bottom - r.top;
  return ht == px_y(height_twips_) ? height_twips_ : pixels_to_twips(ht, dpi_y_);
}

void MainWindowImpl::set_width(double twips) {
  width_twips_ = twips;
  SetWindowPos(hwnd_, nullptr, 0, 0, px_x(twips), px_y(height()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindowImpl::set_height(double twips) {
  const double old_width = width();
  const bool was_expanded = expanded_;
  HWND focus = current_focus();
  height_twips_ = twips;
  if (was_expanded && twips <= kCollapsedAtMost) {
    apply_band();
    if (focus && in_lower_band(focus)) {
      HWND options = h(Control::CMDoptions);
      if (IsWindowEnabled(options) && (GetWindowLongPtrW(options, GWL_STYLE) & WS_VISIBLE))
        set_focus_to(options);
      else
        move_focus_from(options);
    }
  }
  SetWindowPos(hwnd_, nullptr, 0, 0, px_x(old_width), px_y(twips),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!was_expanded) apply_band();
}

void MainWindowImpl::move(double left, double top) {
  SetWindowPos(hwnd_, nullptr, px_x(left), px_y(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect MainWindowImpl::title_bar() const {
  RECT outer;
  GetWindowRect(hwnd_, &outer);
  POINT client{0, 0};
  ClientToScreen(hwnd_, &client);  // the caption ends where the client area starts
  return {pixels_to_twips(outer.left, dpi_x_), pixels_to_twips(outer.top, dpi_y_),
          pixels_to_twips(outer.right, dpi_x_), pixels_to_twips(client.y, dpi_y_)};
}

Rect MainWindowImpl::work_area() const {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info))
    work = info.rcWork;
  return {pixels_to_twips(work.left, dpi_x_), pixels_to_twips(work.top, dpi_y_),
          pixels_to_twips(work.right, dpi_x_), pixels_to_twips(work.bottom, dpi_y_)};
}

void MainWindowImpl::show() {
  ensure_built();
  // In front of every window of the program: the lock screen is topmost
  // while locked, so then this window is too (set_always_on_top).
  SetWindowPos(hwnd_, on_top_ ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // Under an open message box the box keeps the keyboard: it goes along above
  // the window, as owned windows do.
  HWND active = waiting_on_box() ? GetLastActivePopup(hwnd_) : hwnd_;
  SetForegroundWindow(active);
  SetActiveWindow(active);
}

bool MainWindowImpl::waiting_on_box() const { return !IsWindowEnabled(hwnd_); }

void MainWindowImpl::hide() { ShowWindow(hwnd_, SW_HIDE); }

bool MainWindowImpl::visible() const { return IsWindowVisible(hwnd_) != FALSE; }

void MainWindowImpl::set_always_on_top(bool on) {
  on_top_ = on;
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  if (on || !(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
  // Wine keeps an owned window just above its owner, and with our hidden
  // owner right below us that puts the window back among the topmost ones:
  // the call succeeds and nothing changes. Let go of the owner for the one
  // call. (Windows clears the flag the first time, so it never gets here.)
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, 0);
  SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
}

void MainWindowImpl::focus(Control c) { set_focus_to(h(c)); }

void MainWindowImpl::select_all(Control c) {
  if (row_of(c).kind == Kind::TextBox) SendMessageW(h(c), EM_SETSEL, 0, -1);
}

std::string MainWindowImpl::text(Control c) const { return narrow(window_text(h(c))); }

void MainWindowImpl::set_text(Control c, std::string_view text) {
  SetWindowTextW(h(c), widen(text).c_str());
  if (has(row_of(c), kAutoSize)) size_to_text(c);
}

void MainWindowImpl::set_visible(Control c, bool visible) {
  const bool had_focus = current_focus() == h(c);
  visible_[static_cast<int>(c)] = visible;
  apply_visibility(c);
  if (had_focus && !visible) move_focus_from(h(c));
}

void MainWindowImpl::set_enabled(Control c, bool enabled) {
  const bool had_focus = current_focus() == h(c);
  EnableWindow(h(c), enabled ? TRUE : FALSE);
  if (had_focus && !enabled) move_focus_from(h(c));
}

bool MainWindowImpl::enabled(Control c) const { return IsWindowEnabled(h(c)) != FALSE; }

bool MainWindowImpl::checked(Control c) const {
  const Kind k = row_of(c).kind;
  if (k != Kind::CheckBox && k != Kind::Option) return false;
  return SendMessageW(h(c), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int MainWindowImpl::slider_value() const {
  return static_cast<int>(SendMessageW(h(Control::Slider1), TBM_GETPOS, 0, 0));
}

void MainWindowImpl::set_swatch_color(Color color) {
  holdrim::win::set_swatch_color(h(Control::PICcolor), to_colorref(color));
}

}  // namespace holdrim::win
