#include "windows/lock_window.h"

#include <cmath>
#include <optional>
#include <vector>

#include "logic/geometry.h"
#include "win32/color.h"
#include "win32/dc.h"
#include "win32/screen_dpi.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/window_proc.h"
#include "windows/picture.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kPictureClass[] = L"Holdrim2.PIClock";
// PIClock's size while it holds no picture.
constexpr double kEmptyPictureWidth = 1335;  // twips
constexpr double kEmptyPictureHeight = 1095;

// A popup with no frame at all; a tool window, owned by the hidden owner, so
// the task bar never lists it.
constexpr DWORD kStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// Posted to FRMlock by whatever may have put the cover out of front; the
// check runs once the message arrives, outside the window manager's call.
constexpr UINT kCheckFront = WM_APP + 1;

bool ours(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid == GetCurrentProcessId();
}

bool same(const RECT& r, const PixelRect& p) {
  return r.left == p.left && r.top == p.top && r.right == p.right && r.bottom == p.bottom;
}

// A visible window of another program lies above `hwnd` and overlaps it.
bool foreign_window_above(HWND hwnd) {
  RECT mine{};
  GetWindowRect(hwnd, &mine);
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!IsWindowVisible(above) || ours(above)) continue;
    RECT theirs{};
    RECT both{};
    GetWindowRect(above, &theirs);
    if (IntersectRect(&both, &mine, &theirs)) return true;
  }
  return false;
}

PixelRect to_pixel_rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

PixelRect primary_monitor() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return to_pixel_rect(info.rcMonitor);
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CALLBACK collect_monitor(HMONITOR, HDC, LPRECT rect, LPARAM out) {
  reinterpret_cast<std::vector<PixelRect>*>(out)->push_back(to_pixel_rect(*rect));
  return TRUE;
}

std::vector<PixelRect> all_monitors() {
  std::vector<PixelRect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// Any mouse button counts as a click. (The classes have no CS_DBLCLKS, so a
// second click arrives as another button-down.)
bool is_button_down(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_XBUTTONDOWN;
}

class LockWindow final : public LockScreen {
 public:
  LockWindow(HINSTANCE instance, HWND owner, LockScreenEvents& events);
  ~LockWindow() override;

  void show() override;
  void set_background(Color color) override;
  void set_picture_background(Color color) override;
  bool load_picture(const std::string& path) override;
  bool in_front() const override;
  void raise() override;

 private:
  static void register_classes(HINSTANCE instance);
  // FRMlock, the covers and PIClock; the object is attached to all three.
  LRESULT on_lock_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_cover_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT on_picture_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK on_unattached_message(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam);
  static void CALLBACK on_foreground(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                     LONG child, DWORD thread, DWORD time);

  // Shared by FRMlock and the covers.
  bool on_background_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                             LRESULT& result);
  void on_size();
  void on_display_change();
  void on_picture_paint(HWND hwnd);
  void keep_place(HWND hwnd, WINDOWPOS& pos) const;
  void check_front_soon();
  // Where FRMlock or a cover belongs; nothing for any other window.
  std::optional<PixelRect> place_of(HWND hwnd) const;

  HWND create_cover(const PixelRect& r);
  void fit_to_primary();
  void plan_covers();
  void size_picture();
  void centre_picture();

  HINSTANCE instance_;
  HWND owner_;
  LockScreenEvents& events_;
  HWND lock_ = nullptr;     // FRMlock
  HWND picture_ = nullptr;  // PIClock
  std::vector<HWND> covers_;
  std::vector<PixelRect> cover_places_;  // one for each cover
  Color background_ = kBlack;
  Color picture_background_ = kBlack;
  Picture image_;
  bool shown_ = false;
  bool check_posted_ = false;
  HWINEVENTHOOK foreground_hook_ = nullptr;
  static LockWindow* watching_;  // the shown lock screen, told of foreground changes
};

LockWindow* LockWindow::watching_ = nullptr;

void LockWindow::register_classes(HINSTANCE instance) {
  // No class brush: each window paints its own colour, which can change.
  const WindowClass classes[] = {
      {.name = kLockClass,
       .proc = window_proc<&LockWindow::on_lock_message, on_unattached_message>,
       .cursor = arrow_cursor()},
      {.name = kCoverClass,
       .proc = window_proc<&LockWindow::on_cover_message, on_unattached_message>,
       .cursor = arrow_cursor()},
      {.name = kPictureClass,
       .proc = window_proc<&LockWindow::on_picture_message>,
       .cursor = arrow_cursor()},
  };
  for (const WindowClass& c : classes) register_window_class(instance, c);
}

LockWindow::LockWindow(HINSTANCE instance, HWND owner, LockScreenEvents& events)
    : instance_(instance), owner_(owner), events_(events) {
  register_classes(instance_);
  const PixelRect r = primary_monitor();
  // Created hidden: showing is a separate step.
  lock_ = CreateWindowExW(kExStyle, kLockClass, L"", kStyle, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, owner_, nullptr, instance_, this);
  if (!lock_) return;
  picture_ =
      CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, lock_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPicLockId)), instance_, this);
  size_picture();
  plan_covers();
}

LockWindow::~LockWindow() {
  if (foreground_hook_) UnhookWinEvent(foreground_hook_);
  if (watching_ == this) watching_ = nullptr;
  // Detach first: destroying sends messages that must not reach a dying
  // object.
  for (HWND cover : covers_) {
    detach_window(cover);
    DestroyWindow(cover);
  }
  if (lock_) {
    detach_window(lock_);
    if (picture_) detach_window(picture_);
    DestroyWindow(lock_);  // PIClock goes with it
  }
}

void LockWindow::show() {
  if (!lock_) return;
  shown_ = true;
  fit_to_primary();
  plan_covers();
  for (HWND cover : covers_) {
    SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  SetWindowPos(lock_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(lock_, SW_SHOW);
  SetForegroundWindow(lock_);
  centre_picture();  // the first showing at full size counts as a resize
  // Another program's window taking the keyboard is told at once; one that
  // comes above without it is found by the logic's regular check.
  watching_ = this;
  if (!foreground_hook_) {
    foreground_hook_ =
        SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_foreground, 0,
                        0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  }
}

bool LockWindow::in_front() const {
  if (!lock_ || !shown_) return true;
  std::vector<HWND> windows = covers_;
  windows.push_back(lock_);
  for (HWND hwnd : windows) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const std::optional<PixelRect> place = place_of(hwnd);
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || !place || !same(r, *place) ||
        !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) || foreign_window_above(hwnd))
      return false;
  }
  HWND keyboard = GetForegroundWindow();
  return keyboard && ours(keyboard);
}

void LockWindow::raise() {
  if (!lock_ || !shown_) return;
  // The covers first, FRMlock last: it ends on top and takes the keyboard.
  std::vector<HWND> windows = covers_;
  windows.push_back(lock_);
  for (HWND hwnd : windows) {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    const PixelRect r = *place_of(hwnd);
    SetWindowPos(hwnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW | (hwnd == lock_ ? 0 : SWP_NOACTIVATE));
  }
  SetForegroundWindow(lock_);
}

std::optional<PixelRect> LockWindow::place_of(HWND hwnd) const {
  if (hwnd == lock_) return primary_monitor();
  for (size_t i = 0; i < covers_.size() && i < cover_places_.size(); ++i)
    if (covers_[i] == hwnd) return cover_places_[i];
  return std::nullopt;
}

void LockWindow::check_front_soon() {
  if (check_posted_ || !lock_) return;
  check_posted_ = PostMessageW(lock_, kCheckFront, 0, 0) != FALSE;
}

void CALLBACK LockWindow::on_foreground(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  if (watching_) watching_->check_front_soon();
}

// While shown, FRMlock and the covers stay where they are, as they are:
// another program's move, resize, hide or lowering is taken out of the
// request. The program itself moves them only to where they belong.
void LockWindow::keep_place(HWND hwnd, WINDOWPOS& pos) const {
  const std::optional<PixelRect> place = place_of(hwnd);
  if (!shown_ || !place) return;
  pos.x = place->left;
  pos.y = place->top;
  pos.cx = place->right - place->left;
  pos.cy = place->bottom - place->top;
  pos.flags &= ~(SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  if (!(pos.flags & SWP_NOZORDER) && pos.hwndInsertAfter != HWND_TOPMOST &&
      pos.hwndInsertAfter != HWND_TOP)
    pos.flags |= SWP_NOZORDER;
}

void LockWindow::set_background(Color color) {
  background_ = color;
  if (lock_) InvalidateRect(lock_, nullptr, TRUE);
  for (HWND cover : covers_) InvalidateRect(cover, nullptr, TRUE);
}

void LockWindow::set_picture_background(Color color) {
  picture_background_ = color;
  if (picture_) InvalidateRect(picture_, nullptr, TRUE);
}

bool LockWindow::load_picture(const std::string& path) {
  Picture loaded = Picture::load(widen(path));
  if (loaded.empty()) return false;
  image_ = std::move(loaded);
  size_picture();
  if (picture_) InvalidateRect(picture_, nullptr, TRUE);
  return true;
}

// PIClock shows its picture 1:1 in pixels; with none it keeps its own size
// at the screen's resolution.
void LockWindow::size_picture() {
  if (!picture_) return;
  int width = image_.width();
  int height = image_.height();
  if (image_.empty()) {
    const int dpi = screen_dpi(LOGPIXELSX);
    width = twips_to_pixels(kEmptyPictureWidth, dpi);
    height = twips_to_pixels(kEmptyPictureHeight, dpi);
  }
  SetWindowPos(picture_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  centre_picture();
}

void LockWindow::centre_picture() {
  if (!lock_ || !picture_) return;
  RECT client{};
  RECT box{};
  GetClientRect(lock_, &client);
  GetWindowRect(picture_, &box);
  const Offset at = centre(
      Size{static_cast<double>(client.right), static_cast<double>(client.bottom)},
      Size{static_cast<double>(box.right - box.left), static_cast<double>(box.bottom - box.top)});
  SetWindowPos(picture_, nullptr, static_cast<int>(std::lround(at.left)),
               static_cast<int>(std::lround(at.top)), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LockWindow::fit_to_primary() {
  const PixelRect r = primary_monitor();
  SetWindowPos(lock_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND LockWindow::create_cover(const PixelRect& r) {
  return CreateWindowExW(kExStyle, kCoverClass, L"", WS_POPUP, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, owner_, nullptr, instance_, this);
}

// One cover for each further monitor: existing covers are moved, missing ones
// made and spare ones destroyed.
void LockWindow::plan_covers() {
  const std::vector<PixelRect> wanted = holdrim::plan_covers(all_monitors(), primary_monitor());
  while (covers_.size() > wanted.size()) {
    HWND spare = covers_.back();
    covers_.pop_back();
    detach_window(spare);
    DestroyWindow(spare);
  }
  cover_places_ = wanted;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const PixelRect& r = wanted[i];
    if (i < covers_.size()) {
      SetWindowPos(covers_[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    HWND cover = create_cover(r);
    if (!cover) continue;
    covers_.push_back(cover);
    if (shown_) {
      SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
}

void LockWindow::on_size() { centre_picture(); }

// A monitor came or went, or a resolution changed.
void LockWindow::on_display_change() {
  fit_to_primary();
  plan_covers();
  if (!image_.empty()) return;
  size_picture();  // the screen's resolution may have changed the empty size
}

// What FRMlock and the covers have in common: their colour, the mouse,
// refusing to be closed, minimised, maximised, sized or moved, and keeping
// their place.
bool LockWindow::on_background_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                       LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd, &client);
      fill(reinterpret_cast<HDC>(wparam), client, to_colorref(background_));
      result = 1;
      return true;
    }
    case WM_PAINT: {
      PaintDc paint(hwnd);  // the background was painted on erasing
      return true;
    }
    case WM_MOUSEMOVE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      events_.on_background_mouse_move(Point{cursor.x, cursor.y});
      return true;
    }
    // Any key calls the prompt, as the mouse does. The key itself stops
    // here, and so do the characters TranslateMessage makes of it, which are
    // posted to this window and not to the box the prompt puts the focus in.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      events_.on_key();
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return true;
    case WM_CLOSE:  // Alt+F4 or another program: only the program itself closes it
      return true;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_CLOSE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_SIZE:
        case SC_MOVE:
          return true;
        default:
          return false;
      }
    case WM_WINDOWPOSCHANGING:
      keep_place(hwnd, *reinterpret_cast<WINDOWPOS*>(lparam));
      return false;
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
      // Whatever got through (a minimise, say) is put right by the check.
      if (shown_) check_front_soon();
      return false;
    case WM_ACTIVATEAPP:
      if (!wparam && shown_) check_front_soon();  // another program has the keyboard
      return false;
    case kCheckFront:
      check_posted_ = false;
      if (shown_) events_.on_disturbed();
      return true;
    case WM_QUERYENDSESSION:
      result = TRUE;
      return true;
    default:
      if (is_button_down(message)) {
        events_.on_background_click();
        return true;
      }
      return false;
  }
}

void LockWindow::on_picture_paint(HWND hwnd) {
  PaintDc paint(hwnd);
  if (!paint.get()) return;
  // The background shows through wherever the picture is transparent.
  fill(paint.get(), paint.area(), to_colorref(picture_background_));
  image_.draw(paint.get(), 0, 0);
}

LRESULT LockWindow::on_lock_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    on_size();
    return 0;
  }
  if (message == WM_DISPLAYCHANGE) {
    on_display_change();
    return 0;
  }
  LRESULT result = 0;
  if (on_background_message(hwnd, message, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT LockWindow::on_cover_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (on_background_message(hwnd, message, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// FRMlock or a cover whose object has let go of it while it goes: it still
// refuses to be closed, and lets a log-off go ahead.
LRESULT CALLBACK LockWindow::on_unattached_message(HWND hwnd, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
  if (message == WM_CLOSE) return 0;
  if (message == WM_QUERYENDSESSION) return TRUE;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT LockWindow::on_picture_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      on_picture_paint(hwnd);
      return 0;
    case WM_MOUSEMOVE:  // moving over the picture does nothing
      return 0;
    default:
      if (is_button_down(message)) {
        events_.on_picture_click();
        return 0;
      }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

LockWindowFactory::LockWindowFactory(HINSTANCE instance, HWND owner)
    : instance_(instance), owner_(owner) {}

std::unique_ptr<LockScreen> LockWindowFactory::create(LockScreenEvents& events) {
  return std::make_unique<LockWindow>(instance_, owner_, events);
}

}  // namespace holdrim::win
