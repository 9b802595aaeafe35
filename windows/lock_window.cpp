#include "windows/lock_window.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "logic/geometry.h"
#include "logic/secret_text.h"
#include "logic/wide_text.h"
#include "win32/color.h"
#include "win32/dc.h"
#include "win32/monitors.h"
#include "win32/mouse_buttons.h"
#include "win32/window_class.h"
#include "win32/window_proc.h"
#include "win32/wine.h"
#include "windows/foreign_window_hook.h"
#include "windows/lock_covers.h"
#include "windows/lock_shape.h"
#include "windows/lock_style.h"
#include "windows/picture_control.h"
#include "windows/window_ids.h"

namespace holdrim::win {

namespace {

// Posted to FRMlock by whatever may have put the cover out of front; the
// check runs once the message arrives, outside the window manager's call.
constexpr UINT kCheckFront = WM_APP + 1;
// Under Wine, after another program makes or shows a window, and after the cover itself
// was moved, shown or hidden, FRMlock's timer puts our windows on top again
// every kRestackEveryMs, kRestacks times: see restack.
constexpr UINT_PTR kRestackTimer = 1;
constexpr UINT kRestackEveryMs = 250;
constexpr int kRestacks = 8;

bool ours(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid == GetCurrentProcessId();
}

bool same(const RECT& r, const PixelRect& p) {
  return r.left == p.left && r.top == p.top && r.right == p.right && r.bottom == p.bottom;
}

// The top-level windows from the top of the z-order down, as far as the
// last of `covers`: is a visible window of another program above one of them
// and over it? One walk asks the window server once (EnumWindows takes the
// whole list in one call); a step by GetWindow(GW_HWNDPREV) asks it each
// time, and the check runs every second.
class WindowsAbove {
 public:
  explicit WindowsAbove(const std::vector<HWND>& covers) : covers_(covers) {}

  bool any() {
    EnumWindows(step, reinterpret_cast<LPARAM>(this));
    return covered_;
  }

 private:
  // Named, not a lambda: the 32-bit build needs the stdcall convention.
  static BOOL CALLBACK step(HWND hwnd, LPARAM self) {
    return reinterpret_cast<WindowsAbove*>(self)->next(hwnd) ? TRUE : FALSE;
  }

  // false: the walk is over.
  bool next(HWND hwnd) {
    RECT r{};
    if (std::find(covers_.begin(), covers_.end(), hwnd) != covers_.end()) {
      GetWindowRect(hwnd, &r);
      for (const RECT& theirs : foreign_) {
        RECT both{};
        if (IntersectRect(&both, &r, &theirs)) {
          covered_ = true;
          return false;
        }
      }
      return ++covers_seen_ < covers_.size();
    }
    if (ours(hwnd) || !IsWindowVisible(hwnd)) return true;
    GetWindowRect(hwnd, &r);
    foreign_.push_back(r);
    return true;
  }

  const std::vector<HWND>& covers_;
  std::size_t covers_seen_ = 0;
  std::vector<RECT> foreign_;  // the other programs' visible windows seen so far
  bool covered_ = false;
};

// The program's visible top-level windows other than `covers`, from the top
// of the z-order down: while locked, the prompt and the boxes it opens, all
// of which belong above the cover wherever they are now.
std::vector<HWND> other_windows_of_ours(const std::vector<HWND>& covers) {
  struct Walk {
    const std::vector<HWND>& covers;
    std::vector<HWND> found;
    static BOOL CALLBACK step(HWND hwnd, LPARAM self) {
      auto* walk = reinterpret_cast<Walk*>(self);
      if (IsWindowVisible(hwnd) && ours(hwnd) &&
          std::find(walk->covers.begin(), walk->covers.end(), hwnd) == walk->covers.end())
        walk->found.push_back(hwnd);
      return TRUE;
    }
  } walk{covers, {}};
  EnumWindows(Walk::step, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

class WinLockScreen final : public LockScreen {
 public:
  WinLockScreen(HINSTANCE instance, HWND owner, LockScreenEvents& events);

  bool show() override;
  void set_background(Color color) override;
  void set_picture_background(Color color) override;
  bool load_picture(const std::string& path) override;
  bool in_front() const override;
  void raise() override;
  bool keep_shape() override;
  bool painted() override;
  void fit_to_monitors() override { on_display_change(); }

 private:
  static void register_classes(HINSTANCE instance);
  // FRMlock and the covers; the object is attached to both.
  LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_cover_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK unattached_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  // Shared by FRMlock and the covers.
  bool handle_background_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                 LRESULT& result);
  // Its parts, each true when it handled the message whole.
  bool paint(HWND hwnd, UINT message, WPARAM wparam, LRESULT& result);
  bool take_input(UINT message, WPARAM wparam, LPARAM lparam);
  bool refuse_change(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) const;
  bool watch_change(HWND hwnd, UINT message, WPARAM wparam);
  void on_char(wchar_t unit, bool repeated);
  void on_size();
  void on_display_change();
  void keep_place(HWND hwnd, WINDOWPOS& pos) const;
  void check_front_soon();
  void restack_soon();
  void on_restack_timer();
  void restack();
  // Where FRMlock or a cover belongs; nothing for any other window.
  std::optional<PixelRect> place_of(HWND hwnd) const;
  const LockShape& shape_of(HWND hwnd) const;
  void on_erase(HWND hwnd, HDC dc);

  void fit_to_primary();

  HINSTANCE instance_;
  HWND owner_;
  LockScreenEvents& events_;
  Color background_ = kBlack;
  bool shown_ = false;
  bool check_posted_ = false;
  int restacks_left_ = 0;  // FRMlock's restack timer runs while > 0
  bool restacking_ = false;  // within restack: what it changes is no disturbance
  wchar_t high_surrogate_ = 0;    // the first half of a character typed as two WM_CHARs
  bool paint_failed_ = false;     // FRMlock or a cover could not be painted
  bool waited_to_paint_ = false;  // at the last painted()
  // Told by an event that another program may have the keyboard, and not
  // seen with it since.
  mutable bool keyboard_may_have_left_ = true;
  // Moved, sized or re-stacked since the shape was last kept: a window region
  // comes only that way (SetWindowRgn moves the window to apply it).
  bool moved_ = true;
  // The primary monitor, where FRMlock belongs: asked of the system when the
  // screen changes (WM_DISPLAYCHANGE) and at each show, not at each check,
  // where asking costs the window server several calls.
  PixelRect primary_ = primary_monitor();
  LockShape shape_;               // FRMlock's
  // These go in the opposite order to this one: the hook, the covers, then
  // FRMlock with PIClock, its child, while the rest of the object is there.
  PictureControl picture_;
  AttachedWindow lock_;  // FRMlock
  LockCovers covers_;
  // Another program's window taking the keyboard is told at once; one that
  // comes above without it is found by the logic's regular check. A window
  // made or shown beneath the cover is told too.
  ForeignWindowHook foreign_hook_;
};

void WinLockScreen::register_classes(HINSTANCE instance) {
  // No class brush: each window paints its own colour, which can change.
  const WindowClass classes[] = {
      {.name = kLockClass,
       .proc = window_proc<&WinLockScreen::handle_message, unattached_proc>,
       .cursor = arrow_cursor()},
      {.name = kCoverClass,
       .proc = window_proc<&WinLockScreen::handle_cover_message, unattached_proc>,
       .cursor = arrow_cursor()},
  };
  for (const WindowClass& c : classes) register_window_class(instance, c);
}

WinLockScreen::WinLockScreen(HINSTANCE instance, HWND owner, LockScreenEvents& events)
    : instance_(instance),
      owner_(owner),
      events_(events),
      covers_(instance, owner, this),
      foreign_hook_(
          [](void* self) {
            auto* screen = static_cast<WinLockScreen*>(self);
            screen->keyboard_may_have_left_ = true;
            screen->check_front_soon();
          },
          [](void* self) { static_cast<WinLockScreen*>(self)->restack_soon(); }, this) {
  register_classes(instance_);
  const PixelRect& r = primary_;
  // Created hidden: showing is a separate step.
  lock_.reset(CreateWindowExW(kLockExStyle, kLockClass, kLockText, kLockStyle, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, owner_, nullptr, instance_,
                              this));
  if (!lock_) return;
  shape_.take(lock_.get(), owner_);
  picture_.create(instance_, lock_.get(), events_);
  picture_.fit();
  covers_.plan(shown_);
}

bool WinLockScreen::show() {
  if (!lock_) return false;
  shown_ = true;
  // Whatever was done to it while it waited hidden after Ok or Apply.
  const bool kept = keep_shape();
  fit_to_primary();
  covers_.plan(shown_);
  covers_.show();
  SetWindowPos(lock_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(lock_.get(), SW_SHOW);
  SetForegroundWindow(lock_.get());
  keyboard_may_have_left_ = true;  // the system may refuse it the keyboard
  picture_.centre();  // the first showing at full size counts as a resize
  foreign_hook_.start();
  return kept && IsWindowVisible(lock_.get()) && covers_.all_shown();
}

bool WinLockScreen::keep_shape() {
  if (!lock_ || !shown_) return true;
  const bool with_region = moved_;
  moved_ = false;
  bool kept = shape_.restore(lock_.get(), with_region);
  for (HWND cover : covers_.windows())
    kept = covers_.shape().restore(cover, with_region) && kept;
  return kept;
}

// A window that waits to be painted at two calls a tick apart is one that
// nothing paints: the system paints before it ticks.
bool WinLockScreen::painted() {
  if (!lock_ || !shown_) return true;
  // One question to the window server in place of two for each window: a
  // window waiting to be painted is a paint waiting in the thread's queue.
  // (Only the QS_PAINT bit of "new since the last look" is cleared, which no
  // loop of the program waits on.)
  bool waiting = (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT) != 0;
  if (waiting) {
    std::vector<HWND> windows = covers_.windows();
    windows.push_back(lock_.get());
    if (picture_.hwnd()) windows.push_back(picture_.hwnd());
    waiting = false;
    for (HWND hwnd : windows)
      waiting = waiting || (IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE));
  }
  const bool unpainted = waiting && waited_to_paint_;
  waited_to_paint_ = waiting;
  return !paint_failed_ && !picture_.paint_failed() && !unpainted;
}

const LockShape& WinLockScreen::shape_of(HWND hwnd) const {
  return hwnd == lock_.get() ? shape_ : covers_.shape();
}

bool WinLockScreen::in_front() const {
  if (!lock_ || !shown_) return true;
  std::vector<HWND> windows = covers_.windows();
  windows.push_back(lock_.get());
  for (HWND hwnd : windows) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    const std::optional<PixelRect> place = place_of(hwnd);
    if (!IsWindowVisible(hwnd) || IsIconic(hwnd) || !place || !same(r, *place) ||
        !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST))
      return false;
  }
  if (WindowsAbove(windows).any()) return false;
  // The keyboard leaves the program only with an event that says so (the
  // foreground hook, WM_ACTIVATEAPP): it is asked for only after one.
  if (!keyboard_may_have_left_) return true;
  HWND keyboard = GetForegroundWindow();
  keyboard_may_have_left_ = !(keyboard && ours(keyboard));
  return !keyboard_may_have_left_;
}

void WinLockScreen::raise() {
  if (!lock_ || !shown_) return;
  // The covers first, FRMlock last: it ends on top and takes the keyboard.
  std::vector<HWND> windows = covers_.windows();
  windows.push_back(lock_.get());
  for (HWND hwnd : windows) {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    const PixelRect r = *place_of(hwnd);
    SetWindowPos(hwnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW | (hwnd == lock_.get() ? 0 : SWP_NOACTIVATE));
  }
  SetForegroundWindow(lock_.get());
  keyboard_may_have_left_ = true;
}

std::optional<PixelRect> WinLockScreen::place_of(HWND hwnd) const {
  if (hwnd == lock_.get()) return primary_;
  return covers_.place_of(hwnd);
}

void WinLockScreen::check_front_soon() {
  if (check_posted_ || !lock_) return;
  check_posted_ = PostMessageW(lock_.get(), kCheckFront, 0, 0) != FALSE;
}

// What puts another window over the cover comes a moment after what tells
// of it: the event comes when the window is made, under Wine before its X
// window is, and a program may show it some time later, with no event; the
// taskbar is raised once it has heard of the cover's change. So our windows
// go on top again a few times over the next two seconds. The timer runs only
// then.
void WinLockScreen::restack_soon() {
  // Wine draws another program's window made after the cover above it.
  if (!lock_ || !shown_ || !running_under_wine()) return;
  if (restacks_left_ == 0 && !SetTimer(lock_.get(), kRestackTimer, kRestackEveryMs, nullptr))
    return;
  restacks_left_ = kRestacks;
}

void WinLockScreen::on_restack_timer() {
  if (restacks_left_ > 0) --restacks_left_;
  if (restacks_left_ == 0) KillTimer(lock_.get(), kRestackTimer);
  if (shown_) restack();
}

// Under Wine's virtual desktop a window another program makes after the
// cover goes beneath it, as it should, yet is drawn over it, and takes the
// clicks there, until the cover is put on top again; so does Wine's taskbar
// after the cover was hidden or moved, or the prompt went. Wine stacks the
// X windows in the order they were made, raises one only when its window
// comes first or is activated, and does not lower the others. Our windows
// go on top once more: the covers, FRMlock, then every other window of ours
// that is shown (the prompt and its message box), in the order they are in,
// so that a box of ours that ended beneath the cover comes back above it. The
// keyboard stays with the one that had it. Windows draws what it stacks, and
// never gets here.
//
// Wine raises a window's X window only when the window becomes the first
// shown one (it stacks no X window beneath another), and hands each change
// to X at once: so the cover goes above the other program's X window only by
// being first for a moment, above the prompt, until the prompt's own step
// comes. The prompt has to come after the cover; putting the cover beneath
// it instead leaves its X window where it was.
void WinLockScreen::restack() {
  restacking_ = true;
  std::vector<HWND> windows = covers_.windows();
  windows.push_back(lock_.get());
  const std::size_t cover_count = windows.size();
  const std::vector<HWND> others = other_windows_of_ours(windows);
  windows.insert(windows.end(), others.rbegin(), others.rend());
  for (HWND hwnd : windows)
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // With the prompt or a box of ours over it that moves the cover up and
  // raises its X window, and each of ours above it after it: the keyboard
  // stays where it is, in the prompt's box or the message box. Alone on top
  // FRMlock is no move and raises nothing, but a change of the active window
  // does: the keyboard, which FRMlock has then, goes to the hidden owner and
  // straight back. (Passing it by the owner with the prompt up could leave a
  // click's focus somewhere else.)
  HWND keyboard = GetForegroundWindow();
  if (windows.size() == cover_count && keyboard && ours(keyboard)) {
    SetForegroundWindow(owner_);
    SetForegroundWindow(keyboard);
  }
  restacking_ = false;
}

// While shown, FRMlock and the covers stay where they are, as they are:
// another program's move, resize, hide or lowering is taken out of the
// request. The program itself moves them only to where they belong.
void WinLockScreen::keep_place(HWND hwnd, WINDOWPOS& pos) const {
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

void WinLockScreen::set_background(Color color) {
  background_ = color;
  if (lock_) InvalidateRect(lock_.get(), nullptr, TRUE);
  covers_.repaint();
}

void WinLockScreen::set_picture_background(Color color) { picture_.set_background(color); }

bool WinLockScreen::load_picture(const std::string& path) { return picture_.load(path); }

void WinLockScreen::fit_to_primary() {
  primary_ = primary_monitor();
  const PixelRect& r = primary_;
  SetWindowPos(lock_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// A character beyond the Basic Multilingual Plane comes as two WM_CHARs,
// its surrogates; the logic hears it whole.
void WinLockScreen::on_char(wchar_t unit, bool repeated) {
  if (IS_HIGH_SURROGATE(unit)) {
    high_surrogate_ = unit;
    return;
  }
  // A character of the password: held no longer than it is handed on.
  char16_t units[2] = {};
  std::size_t count = 0;
  if (IS_LOW_SURROGATE(unit) && high_surrogate_) units[count++] = high_surrogate_;
  high_surrogate_ = 0;
  units[count++] = unit;
  const SecretText text = utf8_secret(std::u16string_view(units, count));
  secure_zero(units, sizeof units);
  events_.on_typed(text.view(), repeated);
}

void WinLockScreen::on_size() { picture_.centre(); }

// A monitor came or went, or a resolution changed.
void WinLockScreen::on_display_change() {
  fit_to_primary();
  covers_.plan(shown_);
  if (!picture_.empty()) return;
  picture_.fit();  // the screen's resolution may have changed the empty size
}

// What FRMlock and the covers have in common: their colour, the mouse and
// the keys, refusing to be closed, minimised, maximised, sized or moved and
// keeping their place, watching what may have put them out of front, and
// letting a log-off go ahead.
bool WinLockScreen::handle_background_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                              LRESULT& result) {
  result = 0;
  if (message == WM_QUERYENDSESSION) {
    result = TRUE;
    return true;
  }
  return paint(hwnd, message, wparam, result) || take_input(message, wparam, lparam) ||
         refuse_change(hwnd, message, wparam, lparam) || watch_change(hwnd, message, wparam);
}

bool WinLockScreen::paint(HWND hwnd, UINT message, WPARAM wparam, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND:
      on_erase(hwnd, reinterpret_cast<HDC>(wparam));
      result = 1;
      return true;
    case WM_PAINT: {
      PaintDc paint(hwnd);  // the background was painted on erasing
      if (!paint.get()) paint_failed_ = true;
      return true;
    }
    default:
      return false;
  }
}

// The mouse and the keys call the prompt.
bool WinLockScreen::take_input(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      events_.on_background_mouse_move(Point{cursor.x, cursor.y});
      return true;
    }
    // Any key calls the prompt, as the mouse does. The key itself stops
    // here. The character TranslateMessage makes of it is posted to this
    // window, not to the box the prompt has put the focus in by then: the
    // logic decides whether it goes into the box. The keys after it reach
    // the box itself, so a dead key, Shift or AltGr pressed on the cover
    // goes on to make its character there.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      events_.on_key();
      return true;
    case WM_CHAR:
      on_char(static_cast<wchar_t>(wparam), (lparam & (1 << 30)) != 0);
      return true;
    case WM_SYSCHAR:  // Alt with a key types nothing
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return true;
    default:
      if (!is_button_down(message)) return false;
      events_.on_background_click();
      return true;
  }
}

// What would close, minimise, maximise, size or move the window, or change
// its style, is refused as it is asked for.
bool WinLockScreen::refuse_change(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) const {
  switch (message) {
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
    // Another program's change of style is refused as it is asked for; what
    // came by other ways (a region, a parent) is put back by the check.
    case WM_STYLECHANGING:
      shape_of(hwnd).keep_styles(wparam, *reinterpret_cast<STYLESTRUCT*>(lparam));
      return false;
    default:
      return false;
  }
}

// What got through, or may have put the window out of front, is looked at
// by the check, once its message arrives.
bool WinLockScreen::watch_change(HWND hwnd, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_STYLECHANGED:
      if (shown_) check_front_soon();
      return false;
    case WM_WINDOWPOSCHANGED:
      moved_ = true;
      if (restacking_) return false;
      [[fallthrough]];
    case WM_SHOWWINDOW:
      // Whatever got through (a minimise, say) is put right by the check.
      // Under Wine's virtual desktop a hide that did not get through can
      // still leave the taskbar drawn over the cover: restack.
      if (shown_) {
        check_front_soon();
        restack_soon();
      }
      return false;
    case WM_ACTIVATEAPP:
      if (!wparam) {  // another program has the keyboard
        keyboard_may_have_left_ = true;
        if (shown_) check_front_soon();
      }
      return false;
    case kCheckFront:
      check_posted_ = false;
      if (shown_) events_.on_disturbed();
      return true;
    case WM_TIMER:
      // FRMlock's only timer; one another program posts only restacks.
      if (hwnd == lock_.get() && wparam == kRestackTimer) on_restack_timer();
      return true;
    default:
      return false;
  }
}

void WinLockScreen::on_erase(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!fill_or_black(dc, client, to_colorref(background_))) paint_failed_ = true;
}

LRESULT WinLockScreen::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    on_size();
    return 0;
  }
  if (message == WM_DISPLAYCHANGE) {
    on_display_change();
    return 0;
  }
  LRESULT result = 0;
  if (handle_background_message(hwnd, message, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT WinLockScreen::handle_cover_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (handle_background_message(hwnd, message, wparam, lparam, result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// FRMlock or a cover whose object has let go of it while it goes: it still
// refuses to be closed, and lets a log-off go ahead.
LRESULT CALLBACK WinLockScreen::unattached_proc(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (message == WM_CLOSE) return 0;
  if (message == WM_QUERYENDSESSION) return TRUE;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

WinLockScreenFactory::WinLockScreenFactory(HINSTANCE instance, HWND owner)
    : instance_(instance), owner_(owner) {}

std::unique_ptr<LockScreen> WinLockScreenFactory::create(LockScreenEvents& events) {
  return std::make_unique<WinLockScreen>(instance_, owner_, events);
}

}  // namespace holdrim::win
