// hr2bench.exe: the benchmark's stopwatch and cycle driver, run inside the
// same Wine session as the programs it measures, so that a figure holds no
// time spent crossing into Wine from outside. It performs the input itself
// (SendInput or posted messages), then polls the screen's pixels every
// millisecond until they show the expected change.
//
//   hr2bench.exe start TIMEOUT_MS EXE [ARGS...]
//       starts EXE and times until a message box of it is visible and painted
//       (mostly button face with something drawn on it); answers its pid
//   hr2bench.exe black X Y TIMEOUT_MS
//       a left click at X,Y (the Lock button), timed until the whole screen is
//       black
//   hr2bench.exe prompt CLASS X Y TIMEOUT_MS
//       a mouse move to X,Y (over the black cover), timed until a window of
//       CLASS is visible and painted (its client area mostly not black)
//   hr2bench.exe counts PID
//       what can be counted of the process: its windows, threads, and, where
//       the system implements them, GDI and USER objects and kernel handles
//   hr2bench.exe cycles N PASSWORD TIMEOUT_MS
//       holdrim2 only, locked or not: N times Lock, a mouse move to bring the
//       prompt, the password into TXTpwd1, Unlock, OK on its message
//   hr2bench.exe applies N TIMEOUT_MS
//       holdrim2 only, a picture chosen and the options open: N times a change
//       of TXTmessage (which enables Apply), then Apply
//   hr2bench.exe tick SECONDS
//       a window with a one-second timer and nothing else, for SECONDS: what
//       the one tick a second costs, for the idle figure
//   hr2bench.exe stop PID
//       TerminateProcess
//
// Each command writes one JSON line: {"ok":true,...} or {"ok":false,"error":...}.
#include <windows.h>
// After windows.h, which they build on.
#include <mmsystem.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/open_process.h"
#include "tests/support/window_lists.h"
#include "win32/dc.h"
#include "win32/dib.h"
#include "win32/handle.h"
#include "windows/window_ids.h"

namespace {

using holdrim::win::KernelHandle;
using holdrim::win::open_process_from_outside;

// ---- output ----------------------------------------------------------------

void say_error(const char* what) {
  std::printf("{\"ok\":false,\"error\":\"%s\"}\n", what);
  std::fflush(stdout);
}

// ---- time ------------------------------------------------------------------

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Polls pred() every millisecond until it holds (true) or timeout_ms pass.
template <class Pred>
bool poll(DWORD timeout_ms, Pred pred) {
  double deadline = now_ms() + timeout_ms;
  for (;;) {
    if (pred()) return true;
    if (now_ms() >= deadline) return false;
    Sleep(1);
  }
}

// ---- the screen's pixels ---------------------------------------------------

// Copies a rectangle of the screen into 32-bit pixels, 0x00RRGGBB.
class ScreenGrab {
 public:
  const std::uint32_t* grab(const RECT& r) {
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return nullptr;
    if (w != width_ || h != height_) {
      // A bitmap selected into a DC cannot be deleted: out with it first.
      selected_.reset();
      bits_ = nullptr;
      width_ = height_ = 0;
      std::uint32_t* bits = nullptr;
      bitmap_ = holdrim::win::top_down_dib(w, h, &bits);
      if (!bitmap_) return nullptr;
      selected_.emplace(memory_.get(), bitmap_.get());
      bits_ = bits;
      width_ = w;
      height_ = h;
    }
    if (!BitBlt(memory_.get(), 0, 0, w, h, screen_.get(), r.left, r.top, SRCCOPY)) return nullptr;
    GdiFlush();
    return bits_;
  }

 private:
  // In this order: the bitmap is selected out before it is deleted, and the
  // screen's DC given back last.
  holdrim::win::WindowDc screen_{nullptr};
  holdrim::win::MemoryDc memory_{screen_.get()};
  holdrim::win::Bitmap bitmap_;
  std::optional<holdrim::win::SelectedObject> selected_;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

RECT screen_rect() {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

std::uint32_t rgb_of(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// ---- windows ---------------------------------------------------------------

using holdrim::win::top_level_windows;

std::wstring class_of(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

DWORD pid_of(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

HWND find_visible(const wchar_t* cls, DWORD pid = 0) {
  for (HWND hwnd : top_level_windows())
    if (IsWindowVisible(hwnd) && class_of(hwnd) == cls && (pid == 0 || pid_of(hwnd) == pid))
      return hwnd;
  return nullptr;
}

HWND find_any(const wchar_t* cls) {
  for (HWND hwnd : top_level_windows())
    if (class_of(hwnd) == cls) return hwnd;
  return nullptr;
}

RECT client_on_screen(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  RECT screen = screen_rect();
  IntersectRect(&r, &r, &screen);
  return r;
}

// The share of the pixels of r (every 2nd row and column) that are colour.
double share_like(ScreenGrab& grab, const RECT& r, std::uint32_t colour) {
  const std::uint32_t* px = grab.grab(r);
  if (!px) return 0;
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  long long like = 0;
  long long all = 0;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2, ++all)
      if ((px[y * w + x] & 0xFFFFFF) == colour) ++like;
  return all ? static_cast<double>(like) / static_cast<double>(all) : 0;
}

bool whole_screen_black(ScreenGrab& grab) {
  RECT r = screen_rect();
  const std::uint32_t* px = grab.grab(r);
  if (!px) return false;
  long long n = static_cast<long long>(r.right) * r.bottom;
  for (long long i = 0; i < n; ++i)
    if (px[i] & 0xFFFFFF) return false;
  return true;
}

// ---- input -----------------------------------------------------------------

void mouse_to(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((x * 65535.0) / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
  in.mi.dy = static_cast<LONG>((y * 65535.0) / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

void left_click() {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof in[0]);
}

// ---- commands --------------------------------------------------------------

int cmd_start(DWORD timeout, const wchar_t* command_line) {
  std::wstring line = command_line;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ScreenGrab grab;
  const std::uint32_t face = rgb_of(GetSysColor(COLOR_BTNFACE));
  double started = now_ms();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    say_error("CreateProcess failed");
    return 1;
  }
  const KernelHandle process(pi.hProcess);
  const KernelHandle thread(pi.hThread);
  double shown = 0;
  bool painted = poll(timeout, [&] {
    HWND box = find_visible(L"#32770", pi.dwProcessId);
    if (!box) return false;
    if (!shown) shown = now_ms();
    // Painted: the dialog's face covers most of it and its text and icon
    // the rest.
    double like = share_like(grab, client_on_screen(box), face);
    return like > 0.5 && like < 0.99;
  });
  double ms = now_ms() - started;
  if (!painted) {
    say_error(shown ? "the message box was not painted in time" : "no message box in time");
    return 1;
  }
  std::printf("{\"ok\":true,\"ms\":%.3f,\"shown_ms\":%.3f,\"pid\":%lu}\n", ms, shown - started,
              pi.dwProcessId);
  return 0;
}

int cmd_black(int x, int y, DWORD timeout) {
  ScreenGrab grab;
  mouse_to(x, y);
  Sleep(150);  // the button's hover painting done
  if (whole_screen_black(grab)) {
    say_error("the screen is black before the click");
    return 1;
  }
  double started = now_ms();
  left_click();
  bool black = poll(timeout, [&] { return whole_screen_black(grab); });
  double ms = now_ms() - started;
  if (!black) {
    say_error("the screen did not turn black in time");
    return 1;
  }
  std::printf("{\"ok\":true,\"ms\":%.3f}\n", ms);
  return 0;
}

// The cover lost and back: says it is ready (the one who ends or freezes the
// program does so after that line), then waits until the screen is no
// longer wholly black and until it is again, and gives both moments in ms
// after the ready line.
int cmd_recovered(DWORD timeout) {
  ScreenGrab grab;
  if (!whole_screen_black(grab)) {
    say_error("the screen is not black to begin with");
    return 1;
  }
  const double started = now_ms();
  std::printf("{\"ok\":true,\"ready\":true}\n");
  std::fflush(stdout);
  if (!poll(timeout, [&] { return !whole_screen_black(grab); })) {
    say_error("the cover never went");
    return 1;
  }
  const double gone = now_ms() - started;
  if (!poll(timeout, [&] { return whole_screen_black(grab); })) {
    say_error("the cover did not come back in time");
    return 1;
  }
  std::printf("{\"ok\":true,\"gone_ms\":%.3f,\"back_ms\":%.3f}\n", gone, now_ms() - started);
  return 0;
}

bool painted_over_black(ScreenGrab& grab, HWND hwnd) {
  return share_like(grab, client_on_screen(hwnd), 0) < 0.5;
}

int cmd_prompt(const wchar_t* cls, int x, int y, DWORD timeout) {
  ScreenGrab grab;
  if (find_visible(cls)) {
    say_error("the prompt is up before the move");
    return 1;
  }
  double started = now_ms();
  mouse_to(x, y);
  double shown = 0;
  bool painted = poll(timeout, [&] {
    HWND hwnd = find_visible(cls);
    if (!hwnd) return false;
    if (!shown) shown = now_ms();
    return painted_over_black(grab, hwnd);
  });
  double ms = now_ms() - started;
  if (!painted) {
    say_error(shown ? "the prompt was not painted in time" : "no prompt in time");
    return 1;
  }
  std::printf("{\"ok\":true,\"ms\":%.3f,\"shown_ms\":%.3f}\n", ms, shown - started);
  return 0;
}

BOOL CALLBACK count_child(HWND, LPARAM count) {
  ++*reinterpret_cast<long*>(count);
  return TRUE;
}

int cmd_counts(DWORD pid) {
  long top = 0;
  long children = 0;
  for (HWND hwnd : top_level_windows()) {
    if (pid_of(hwnd) != pid) continue;
    ++top;
    EnumChildWindows(hwnd, count_child, reinterpret_cast<LPARAM>(&children));
  }
  long threads = 0;
  const holdrim::win::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (snapshot) {
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    for (BOOL more = Thread32First(snapshot.get(), &te); more;
         more = Thread32Next(snapshot.get(), &te))
      if (te.th32OwnerProcessID == pid) ++threads;
  }
  // On Windows: GDI and USER objects and kernel handles. Wine implements
  // neither call (GetGuiResources answers 0, GetProcessHandleCount fails):
  // those are written as null.
  long long gdi = -1;
  long long user = -1;
  long long handles = -1;
  const KernelHandle process(open_process_from_outside(pid, PROCESS_QUERY_INFORMATION));
  if (process) {
    // A process with windows always holds some of both: 0 means "not known".
    if (DWORD g = GetGuiResources(process.get(), GR_GDIOBJECTS)) gdi = g;
    if (DWORD u = GetGuiResources(process.get(), GR_USEROBJECTS)) user = u;
    DWORD h = 0;  // Wine answers TRUE with 0
    if (GetProcessHandleCount(process.get(), &h) && h) handles = h;
  }
  std::printf("{\"ok\":true,\"top_windows\":%ld,\"child_windows\":%ld,\"threads\":%ld,", top,
              children, threads);
  auto put = [](const char* name, long long v, const char* tail) {
    if (v < 0)
      std::printf("\"%s\":null%s", name, tail);
    else
      std::printf("\"%s\":%lld%s", name, v, tail);
  };
  put("gdi_objects", gdi, ",");
  put("user_objects", user, ",");
  put("handles", handles, "}\n");
  return 0;
}

// A control of FRMmain, at any depth (some lie inside frames).
HWND main_control(holdrim::Control c) {
  HWND main = find_any(holdrim::kMainClass);
  if (!main) return nullptr;
  for (HWND hwnd : holdrim::win::descendant_windows(main))
    if (GetDlgCtrlID(hwnd) == holdrim::control_id(c)) return hwnd;
  return nullptr;
}

bool wait_lock(DWORD timeout, bool shown) {
  return poll(timeout, [&] {
    HWND lock = find_any(holdrim::kLockClass);
    return shown ? lock && IsWindowVisible(lock) : !lock || !IsWindowVisible(lock);
  });
}

int cmd_cycles(long n, const std::wstring& password, DWORD timeout) {
  using holdrim::Control;
  HWND main = find_any(holdrim::kMainClass);
  if (!main) {
    say_error("no FRMmain");
    return 1;
  }
  RECT screen = screen_rect();
  long moves = 0;
  for (long i = 0; i < n; ++i) {
    HWND lock = find_any(holdrim::kLockClass);
    if (!lock || !IsWindowVisible(lock)) {
      PostMessageW(main_control(Control::CMDlock), BM_CLICK, 0, 0);
      if (!wait_lock(timeout, true)) {
        say_error("FRMlock did not show");
        return 1;
      }
      if (!poll(timeout, [&] { return !IsWindowVisible(main); })) {
        say_error("FRMmain did not hide at Lock");
        return 1;
      }
    }
    // A real move, to a place the cursor was not at, brings the prompt. A
    // move that comes while the cover is still being shown can be taken for
    // the made-up one: then the next move brings it.
    bool up = false;
    for (double deadline = now_ms() + timeout; !up && now_ms() < deadline; ++moves) {
      mouse_to(screen.right - 40 - (moves % 2) * 7, screen.bottom - 40 - (moves % 2) * 5);
      up = poll(500, [&] { return IsWindowVisible(main) != FALSE; });
    }
    if (!up) {
      std::printf("{\"ok\":false,\"error\":\"the prompt did not come up in cycle %ld\"}\n", i);
      return 1;
    }
    SendMessageW(main_control(Control::TXTpwd1), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(password.c_str()));
    PostMessageW(main_control(Control::CMDunlocksys), BM_CLICK, 0, 0);
    HWND box = nullptr;
    if (!poll(timeout, [&] { return (box = find_visible(L"#32770", pid_of(main))) != nullptr; })) {
      say_error("Unlock showed no message");
      return 1;
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    if (!wait_lock(timeout, false) ||
        !poll(timeout, [&] { return !IsWindow(box) || !IsWindowVisible(box); })) {
      say_error("Unlock did not give the desktop back");
      return 1;
    }
  }
  std::printf("{\"ok\":true,\"cycles\":%ld,\"moves\":%ld}\n", n, moves);
  return 0;
}

int cmd_applies(long n, DWORD timeout) {
  using holdrim::Control;
  HWND apply = main_control(Control::CMDapply);
  HWND message = main_control(Control::TXTmessage);
  if (!apply || !message) {
    say_error("no CMDapply or TXTmessage");
    return 1;
  }
  DWORD pid = pid_of(apply);
  for (long i = 0; i < n; ++i) {
    // Any change of TXTmessage enables Apply; CHKmessage stays clear, so the
    // text is not taken.
    const wchar_t* text = i % 2 ? L"bench one" : L"bench two";
    SendMessageW(message, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    if (!poll(timeout, [&] { return IsWindowEnabled(apply) != FALSE; })) {
      say_error("Apply was not enabled by a change of TXTmessage");
      return 1;
    }
    PostMessageW(apply, BM_CLICK, 0, 0);
    if (!poll(timeout, [&] { return !IsWindowEnabled(apply) || find_visible(L"#32770", pid); })) {
      say_error("Apply did not finish");
      return 1;
    }
    if (find_visible(L"#32770", pid)) {
      say_error("Apply showed a message");
      return 1;
    }
  }
  std::printf("{\"ok\":true,\"cycles\":%ld}\n", n);
  return 0;
}

LRESULT CALLBACK tick_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER) {
    LONG_PTR left = GetWindowLongPtrW(hwnd, GWLP_USERDATA) - 1;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, left);
    if (left <= 0) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int cmd_tick(long seconds) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = tick_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Hr2Bench.Tick";
  RegisterClassW(&wc);
  const holdrim::win::Window window(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                                                    nullptr, nullptr, wc.hInstance, nullptr));
  HWND hwnd = window.get();
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, seconds);
  SetTimer(hwnd, 1, 1000, nullptr);
  std::printf("{\"ok\":true,\"pid\":%lu}\n", GetCurrentProcessId());
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

int cmd_stop(DWORD pid) {
  const KernelHandle process(open_process_from_outside(pid, PROCESS_TERMINATE | SYNCHRONIZE));
  if (!process) {
    say_error("no such process");
    return 1;
  }
  TerminateProcess(process.get(), 0);
  WaitForSingleObject(process.get(), 10000);
  std::printf("{\"ok\":true}\n");
  return 0;
}

// The command line after the first `skip` arguments, as it was written.
const wchar_t* rest_of_command_line(int skip) {
  const wchar_t* p = GetCommandLineW();
  for (int i = 0; i <= skip; ++i) {
    while (*p == L' ' || *p == L'\t') ++p;
    bool quoted = false;
    while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
      if (*p == L'"') quoted = !quoted;
      ++p;
    }
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetProcessDPIAware();
  timeBeginPeriod(1);
  auto num = [&](int i) { return i < argc ? std::wcstol(argv[i], nullptr, 10) : 0L; };
  std::wstring cmd = argc > 1 ? argv[1] : L"";
  int rc = 2;
  if (cmd == L"start" && argc >= 4) {
    rc = cmd_start(num(2), rest_of_command_line(2));
  } else if (cmd == L"black" && argc >= 5) {
    rc = cmd_black(num(2), num(3), num(4));
  } else if (cmd == L"recovered" && argc >= 3) {
    rc = cmd_recovered(num(2));
  } else if (cmd == L"prompt" && argc >= 6) {
    rc = cmd_prompt(argv[2], num(3), num(4), num(5));
  } else if (cmd == L"counts" && argc >= 3) {
    rc = cmd_counts(num(2));
  } else if (cmd == L"cycles" && argc >= 5) {
    rc = cmd_cycles(num(2), argv[3], num(4));
  } else if (cmd == L"applies" && argc >= 4) {
    rc = cmd_applies(num(2), num(3));
  } else if (cmd == L"tick" && argc >= 3) {
    rc = cmd_tick(num(2));
  } else if (cmd == L"stop" && argc >= 3) {
    rc = cmd_stop(num(2));
  } else {
    say_error("usage: start|black|recovered|prompt|counts|cycles|applies|tick|stop ...");
  }
  std::fflush(stdout);
  timeEndPeriod(1);
  return rc;
}
