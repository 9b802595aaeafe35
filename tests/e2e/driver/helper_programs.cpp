#include "tests/e2e/driver/helper_programs.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "logic/watchdog_block.h"
#include "tests/e2e/driver/json.h"
#include "tests/e2e/driver/targets.h"
#include "win32/handle.h"
#include "win32/process_image.h"
#include "win32/window_class.h"

namespace hr2drive {

using holdrim::win::Window;

namespace {

// Says on stdout that the helper window `hwnd` is up, then serves its
// messages until it is ended.
int announce_and_serve(HWND hwnd) {
  Json j;
  j.begin_object().member("ok", true).member("hwnd", hex(hwnd)).end_object();
  std::fputs((j.str() + "\n").c_str(), stdout);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// The listener: a plain top-level window that writes every WM_QUERYENDSESSION
// and WM_ENDSESSION it receives, with its parameters, to a log file.
holdrim::win::FileHandle g_log;
bool g_refuse = false;

void log_line(const std::string& text) {
  std::string line = text + "\n";
  DWORD written;
  WriteFile(g_log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  FlushFileBuffers(g_log.get());
}

LRESULT CALLBACK listener_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  char buf[128];
  switch (msg) {
    case WM_QUERYENDSESSION:
      std::snprintf(buf, sizeof buf, "WM_QUERYENDSESSION wParam=%llu lParam=0x%llx",
                    static_cast<unsigned long long>(wparam),
                    static_cast<unsigned long long>(lparam));
      log_line(buf);
      return g_refuse ? FALSE : TRUE;
    case WM_ENDSESSION:
      std::snprintf(buf, sizeof buf, "WM_ENDSESSION wParam=%llu lParam=0x%llx",
                    static_cast<unsigned long long>(wparam),
                    static_cast<unsigned long long>(lparam));
      log_line(buf);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

bool open_log(const std::wstring& path) {
  g_log.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (g_log) return true;
  std::fputs("{\"ok\":false,\"error\":\"cannot open the log file\"}\n", stdout);
  return false;
}

}  // namespace

int listen(const std::wstring& path, bool refuse) {
  g_refuse = refuse;
  if (!open_log(path)) return 1;
  constexpr wchar_t kListenerClass[] = L"Hr2Drive.Listener";
  HINSTANCE instance = GetModuleHandleW(nullptr);
  holdrim::win::register_window_class(instance, {.name = kListenerClass, .proc = listener_proc});
  const Window listener(CreateWindowExW(0, kListenerClass, L"hr2drive listener",
                                        WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                        instance, nullptr));
  log_line("ready");
  return announce_and_serve(listener.get());
}

namespace {

// The key logger: a low-level keyboard hook installed before the program's,
// so that it sees exactly the keys the program lets through (the hook
// installed last is called first).
LRESULT CALLBACK keylog_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    char buf[64];
    const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
    std::snprintf(buf, sizeof buf, "%s 0x%02lx", down ? "down" : "up",
                  static_cast<unsigned long>(key->vkCode));
    log_line(buf);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

int keylog(const std::wstring& path) {
  if (!open_log(path)) return 1;
  const holdrim::win::WindowsHook hook(
      SetWindowsHookExW(WH_KEYBOARD_LL, keylog_proc, GetModuleHandleW(nullptr), 0));
  if (!hook) {
    std::fputs("{\"ok\":false,\"error\":\"no keyboard hook\"}\n", stdout);
    return 1;
  }
  std::fputs("{\"ok\":true}\n", stdout);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

namespace {

// The intruder: a white window of its own that stays above ordinary
// windows, as a message box, a notification or an always-on-top tool of
// another program would; or one of those ordinary windows.
// A fighting one puts itself back on top every 50 ms, as a program that
// wants to show a fake prompt over the lock screen would.
constexpr UINT_PTR kFightTimer = 1;
constexpr UINT kFightEveryMs = 50;

LRESULT CALLBACK intruder_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER && wparam == kFightTimer) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int intruder(const Args& args) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = intruder_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"Hr2Drive.Intruder";
  RegisterClassW(&wc);
  // "ordinary": a window with a caption, not always on top, shown without
  // the keyboard, as a program started in the background opens its window.
  const bool ordinary = arg(args, 5) == "ordinary";
  const bool activate = arg(args, 5) == "activate";
  const Window window(CreateWindowExW(
      ordinary ? 0 : WS_EX_TOPMOST, wc.lpszClassName, L"hr2drive intruder",
      ordinary ? WS_OVERLAPPEDWINDOW : WS_POPUP, static_cast<int>(number_arg(args, 1)),
      static_cast<int>(number_arg(args, 2)), static_cast<int>(number_arg(args, 3)),
      static_cast<int>(number_arg(args, 4)), nullptr, nullptr, wc.hInstance, nullptr));
  HWND hwnd = window.get();
  ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetForegroundWindow(hwnd);
  if (arg(args, 5) == "fight") SetTimer(hwnd, kFightTimer, kFightEveryMs, nullptr);
  UpdateWindow(hwnd);
  return announce_and_serve(hwnd);
}

int hold_name(const std::wstring& name, const std::string& kind) {
  HANDLE held = nullptr;  // never closed: held until the process ends
  if (kind == "mutex") held = CreateMutexW(nullptr, FALSE, name.c_str());
  if (kind == "event") held = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  if (kind == "semaphore") held = CreateSemaphoreW(nullptr, 0, 1, name.c_str());
  if (!held) {
    std::fputs("{\"ok\":false,\"error\":\"cannot make the object\"}\n", stdout);
    return 1;
  }
  std::fputs("{\"ok\":true}\n", stdout);
  std::fflush(stdout);
  Sleep(INFINITE);  // until it is ended
  return 0;
}

bool is_stand_in() {
  const std::wstring own = holdrim::win::image_of(GetCurrentProcess());
  const std::wstring name = own.substr(own.find_last_of(L"\\/") + 1);
  return CompareStringOrdinal(name.c_str(), -1, L"holdrim2.exe", -1, TRUE) == CSTR_EQUAL;
}

int stand_in() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  bool block = false;
  if ((startup.dwFlags & STARTF_USESTDHANDLES) && startup.hStdOutput) {
    const holdrim::win::MappedView view(
        MapViewOfFile(startup.hStdOutput, FILE_MAP_READ, 0, 0, sizeof(holdrim::WatchdogBlock)));
    block = view &&
            static_cast<holdrim::WatchdogBlock*>(view.get())->magic == holdrim::kWatchdogBlockMagic;
  }
  const std::wstring note = holdrim::win::image_of(GetCurrentProcess()) + L".ran";
  const holdrim::win::FileHandle file(
      CreateFileW(note.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  const char* text = block ? "handed a block\n" : "handed nothing\n";
  DWORD written = 0;
  if (file) WriteFile(file.get(), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  return 0;
}

}  // namespace hr2drive
