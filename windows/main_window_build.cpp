// Building FRMmain from the layout table: the window classes, the fonts at
// the screen's DPI, every control in one loop in the window order the
// keyboard and screen readers need, and the pictures.
#include "windows/main_window.h"

#include <commctrl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/geometry.h"
#include "logic/texts.h"
#include "resources/resource.h"
#include "win32/bitmap_copy.h"
#include "win32/color.h"
#include "win32/dc.h"
#include "win32/screen_dpi.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/window_proc.h"
#include "windows/accessible_names.h"
#include "windows/control_subclasses.h"
#include "windows/custom_controls.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

constexpr int kSliderMin = 1;
constexpr int kSliderMax = 59;
constexpr int kSliderLine = 1;
constexpr int kSliderPage = 10;
constexpr int kSliderTicEvery = 6;

// The order the controls are created in, which is their z-order, top first.
// The tab order is the z-order of the tab stops, so they come first, in tab
// order, each naming label just before its control, and each frame just
// before its first tab stop (the tab stops of a frame follow each other), so
// that a screen reader meets the frame's caption before what it groups; the
// frames are no tab stops, so the tab order stays. LBLme lies above
// IMGspider. The lines come last.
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

HFONT create_title_font(int height, BYTE precision, const wchar_t* face) {
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, precision,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

// The height of the font's characters in pixels, without the space above
// them: the size the font was asked for, where the face has that size.
int em_height(HFONT font) {
  if (!font) return 0;
  WindowDc dc(nullptr);
  SelectedObject selected(dc.get(), font);
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(dc.get(), &metrics)) return 0;
  return metrics.tmHeight - metrics.tmInternalLeading;
}

// A frame lies above the controls it groups: its window is cut down to the
// strip of its caption and its edge, so that the controls inside show
// through as they did when the frame lay below them, and FRMmain paints the
// rest of the inside as it paints the window.
void keep_frame_to_its_edge(HWND frame) {
  RECT r{};
  GetClientRect(frame, &r);
  TEXTMETRICW metrics{};
  {
    WindowDc dc(frame);
    SelectedObject font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc.get(), &metrics);
  }
  // The edge is an etched line of two pixels, the bottom and right ones
  // just inside the box; one pixel more to spare.
  const int edge = 3;
  Region ring(CreateRectRgn(0, 0, r.right, r.bottom));
  const Region inside(CreateRectRgn(edge, metrics.tmHeight, r.right - edge, r.bottom - edge));
  CombineRgn(ring.get(), ring.get(), inside.get(), RGN_DIFF);
  // The window owns the region once it is set.
  if (SetWindowRgn(frame, ring.get(), FALSE)) static_cast<void>(ring.release());
}

Icon load_icon(HINSTANCE instance, int id, int width, int height) {
  return Icon(
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, 0)));
}

}  // namespace

WinMainWindow::WinMainWindow(HINSTANCE instance) : instance_(instance) {
  measure_dpi();
  register_classes();

  owner_.reset(CreateWindowExW(0, kOwnerClass, L"Holdrim2", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               instance_, nullptr));
  // No system menu and no minimise or maximise box: the frame offers no way
  // to close the window.
  CreateWindowExW(WS_EX_DLGMODALFRAME, kMainClass, kMainCaption,
                  WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 0, 0, px_x(kWindowWidth),
                  px_y(kCollapsedHeight), owner_.get(), nullptr, instance_, this);
}

// The window's contents come when first needed: the first showing, or the
// logic's first word with a control. The start-up notice, which the logic
// shows before either, then comes up without waiting for a window that a No
// never shows. The hidden window looks the same to the user either way.
void WinMainWindow::ensure_built() {
  if (built_ || !hwnd_) return;
  built_ = true;
  // What the building does is no event of the user's: the logic hears none.
  MainWindowEvents* events = std::exchange(events_, nullptr);
  create_fonts();
  white_.reset(CreateSolidBrush(kBoxBackground));
  load_icons();
  create_controls();
  layout_.create(hwnd_.get(), window_of(Control::TXTpwd1));
  caps_lock_.set_beside(layout_.hwnd());
  load_pictures();
  name_for_screen_readers();
  apply_band();
  saved_focus_ = window_of(Control::CMDexit);  // the first tab stop has the focus at first showing
  events_ = events;
}

HWND WinMainWindow::window_of(Control c) const {
  // Building on first need changes nothing the logic could tell: a control
  // reads and behaves the same whenever it was made.
  const_cast<WinMainWindow*>(this)->ensure_built();
  return controls_[static_cast<int>(c)];
}

WinMainWindow::~WinMainWindow() = default;

void WinMainWindow::register_classes() {
  register_control_classes(instance_);
  register_window_class(instance_, {.name = kOwnerClass, .proc = owner_proc});
  register_window_class(instance_, {.name = kMainClass,
                                    .proc = window_proc<&WinMainWindow::handle_message>,
                                    .style = CS_NOCLOSE,  // Alt+F4 posts no close request
                                    .cursor = arrow_cursor(),
                                    .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
}

void WinMainWindow::measure_dpi() {
  dpi_x_ = screen_dpi(LOGPIXELSX);
  dpi_y_ = screen_dpi(LOGPIXELSY);
}

int WinMainWindow::px_x(double twips) const { return twips_to_pixels(twips, dpi_x_); }
int WinMainWindow::px_y(double twips) const { return twips_to_pixels(twips, dpi_y_); }

RECT WinMainWindow::rect_of(std::optional<Control> frame, int left, int top, int right,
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

void WinMainWindow::create_fonts() {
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
  // LBLtitle: MS Sans Serif 13.5 point. That face is a bitmap font with a
  // few fixed sizes, made for 96 DPI; at 144 DPI its nearest size to 13.5
  // point is the one the 8-point text gets, and the heading would lose its
  // size. Then a scalable face of the same design draws it at its size.
  const int title_height = MulDiv(135, dpi_y_, 720);
  title_font_.reset(create_title_font(title_height, OUT_DEFAULT_PRECIS, L"MS Sans Serif"));
  if (em_height(title_font_.get()) < title_height * 9 / 10) {
    for (const wchar_t* name : {L"MS Sans Serif", L"Microsoft Sans Serif"}) {
      Font scalable(create_title_font(title_height, OUT_TT_ONLY_PRECIS, name));
      if (em_height(scalable.get()) > em_height(title_font_.get()))
        title_font_ = std::move(scalable);
    }
  }
}

void WinMainWindow::load_icons() {
  icon_big_ =
      load_icon(instance_, IDI_HOLDRIM2, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  icon_small_ = load_icon(instance_, IDI_HOLDRIM2, GetSystemMetrics(SM_CXSMICON),
                          GetSystemMetrics(SM_CYSMICON));
  if (icon_big_)
    SendMessageW(hwnd_.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_big_.get()));
  if (icon_small_)
    SendMessageW(hwnd_.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_small_.get()));
}

void WinMainWindow::create_controls() {
  for (const Row* r : tab_stops_in_order()) {
    if (r->frame && !controls_[static_cast<int>(*r->frame)])
      controls_[static_cast<int>(*r->frame)] = create_control(row_of(*r->frame));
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
  for (const Row* r : rows_without_tab(true))  // a frame with no tab stop, were there one
    if (!controls_[static_cast<int>(r->control)])
      controls_[static_cast<int>(r->control)] = create_control(*r);

  for (const Row& r : kLayout)
    visible_[static_cast<int>(r.control)] = !starts(r.control, kStartsHidden);
  for (const Row& r : kLayout)
    if (has(r, kAutoSize)) size_to_text(r.control);
}

HWND WinMainWindow::create_control(const Row& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD ex_style = 0;
  if (row.tab >= 0) style |= WS_TABSTOP;
  if (has(row, kGroup)) style |= WS_GROUP;
  if (starts(row.control, kStartsDisabled)) style |= WS_DISABLED;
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
  const std::wstring caption =
      row.caption == kFirstText ? widen(first_state(row.control).text) : row.caption;
  HWND hwnd = CreateWindowExW(
      ex_style, cls, caption.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top,
      hwnd_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id(row.control))),
      instance_, nullptr);
  SendMessageW(hwnd, WM_SETFONT,
               reinterpret_cast<WPARAM>(has(row, kTitleFont) ? title_font_.get() : font_.get()),
               FALSE);

  switch (row.kind) {
    case Kind::TextBox:
      limit_text(hwnd, kTextLimit);
      if (has(row, kPassword)) {
        keep_secret(hwnd, L'*');
        caps_lock_.watch(hwnd);
      }
      break;
    case Kind::CheckBox:
      report_key_and_mouse_down(hwnd);
      [[fallthrough]];
    case Kind::Option:
      if (starts(row.control, kStartsChecked)) SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      break;
    case Kind::Frame:
      fill_frame_inside(hwnd);
      keep_frame_to_its_edge(hwnd);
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

HWND WinMainWindow::create_line(const LineRow& line) {
  RECT r = rect_of(line.frame, line.x1, line.y1, line.x2, line.y2);
  r.bottom = r.top + 1;  // one pixel thick at every DPI
  if (r.right <= r.left) r.right = r.left + 1;
  HWND hwnd = CreateWindowExW(0, kLineClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_DISABLED, r.left,
                              r.top, r.right - r.left, 1, hwnd_.get(), nullptr, instance_, nullptr);
  set_line_color(hwnd, to_colorref(line.color));
  return hwnd;
}

// LBLtitle and LBLme: exactly as large as their one line of text.
void WinMainWindow::size_to_text(Control c) {
  HWND label = window_of(c);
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

void WinMainWindow::name_for_screen_readers() {
  give_accessible_names_when_asked({
      {window_of(Control::TXTmessage), widen(text::kMessageBoxName)},
      {window_of(Control::Slider1), widen(text::kSliderName)},
      // Clicked, it opens the colour chooser as Color does.
      {window_of(Control::PICcolor), widen(text::kSwatchName), AccessibleRole::Button},
  });
}

// A missing picture resource leaves its box blank.
void WinMainWindow::load_pictures() {
  HWND spider = window_of(Control::IMGspider);
  RECT box;
  GetClientRect(spider, &box);
  const Bitmap source(static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_SPIDER),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  spider_ = stretch_bitmap(source.get(), box.right, box.bottom);
  set_image_bitmap(spider, spider_.get());

  // LBLme is drawn over the picture: its background is the piece of the
  // picture it covers, so its text looks written on the spider.
  if (spider_) {
    RECT label;
    GetWindowRect(window_of(Control::LBLme), &label);
    MapWindowPoints(nullptr, spider, reinterpret_cast<POINT*>(&label), 2);
    const Bitmap piece = crop_bitmap(spider_.get(), label.left, label.top, label.right - label.left,
                                     label.bottom - label.top);
    if (piece) under_lblme_.reset(CreatePatternBrush(piece.get()));
  }

  HWND logo = window_of(Control::IMGLogo);
  GetClientRect(logo, &box);
  logo_ = load_icon(instance_, IDI_LOGO, box.right, box.bottom);
  set_image_icon(logo, logo_.get());
}

}  // namespace holdrim::win
