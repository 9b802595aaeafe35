// hr2drive.exe: looks at and drives holdrim2.exe from outside, for the
// end-to-end tests.
//
//   hr2drive.exe serve            one command per line on stdin, one JSON line
//                                 per command on stdout, until "quit" or EOF
//   hr2drive.exe COMMAND ARGS...  one command, its JSON on stdout; exit code 0
//                                 when it succeeded, 1 otherwise
//   hr2drive.exe listen FILE [refuse]
//                                 a top-level window that logs the session-end
//                                 messages it receives to FILE; with "refuse"
//                                 it answers WM_QUERYENDSESSION with FALSE
//   hr2drive.exe keylog FILE      a low-level keyboard hook that logs every key
//                                 event it sees to FILE ("down 0x09", "up 0x09")
//   hr2drive.exe intruder X Y W H activate|quiet
//                                 a white always-on-top window of another
//                                 program, shown taking the keyboard or not
//
// In serve mode the fields of a command are separated by tabs, with \t, \n, \r
// and \\ escaped. Every answer carries "ok"; failures carry "error".
//
// Targets name a window: "main" (FRMmain), "lock" (FRMlock), "msgbox" (the
// first visible message box), a control name such as "CMDlock" (a child of
// FRMmain), "PIClock", or a handle written as 0x1234.
//
// The commands and their arguments: kCommands, below.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json.h"
#include "msgbox_icon.h"
#include "win32/dc.h"
#include "win32/utf.h"
#include "win32/window_class.h"
#include "win32/window_lists.h"
#include "windows/window_ids.h"

using hr2drive::Json;

namespace {

using Args = std::vector<std::string>;

constexpr DWORD kSendTimeoutMs = 3000;

struct Failure {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

std::wstring class_of(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

// The text of a window of another process, asked from its own thread so that
// edit controls answer with what they hold.
std::wstring text_of(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &length)) {
    wchar_t buf[1024] = {};  // hung: what the window manager knows
    GetWindowTextW(hwnd, buf, 1024);
    return buf;
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
  text.resize(copied);
  return text;
}

DWORD pid_of(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

using holdrim::win::top_level_windows;

std::vector<HWND> descendants(HWND parent) { return holdrim::win::descendant_windows(parent); }

HWND find_top(const wchar_t* cls, bool visible_only) {
  for (HWND hwnd : top_level_windows())
    if (class_of(hwnd) == cls && (!visible_only || IsWindowVisible(hwnd))) return hwnd;
  return nullptr;
}

HWND find_main() { return find_top(holdrim::kMainClass, false); }
HWND find_msgbox() { return find_top(L"#32770", true); }

HWND child_with_id(HWND parent, int id) {
  for (HWND hwnd : descendants(parent))
    if (GetDlgCtrlID(hwnd) == id) return hwnd;
  return nullptr;
}

std::string control_name_of(int id) {
  const std::optional<holdrim::Control> c = holdrim::control_from_id(id);
  return c ? std::string(holdrim::control_name(*c)) : std::string();
}

int control_id_of(std::string_view name) {
  const std::optional<holdrim::Control> c = holdrim::control_named(name);
  return c ? holdrim::control_id(*c) : -1;
}

HWND resolve(const std::string& target) {
  HWND hwnd = nullptr;
  if (target.rfind("0x", 0) == 0) {
    hwnd =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(target.c_str(), nullptr, 16)));
    if (!IsWindow(hwnd)) fail("no window " + target);
    return hwnd;
  }
  if (target == "main") {
    hwnd = find_main();
  } else if (target == "lock") {
    hwnd = find_top(holdrim::kLockClass, false);
  } else if (target == "msgbox") {
    hwnd = find_msgbox();
  } else if (target == "PIClock") {
    HWND lock = find_top(holdrim::kLockClass, false);
    if (lock) hwnd = child_with_id(lock, holdrim::kPicLockId);
  } else {
    int id = control_id_of(target);
    if (id < 0) fail("unknown target " + target);
    HWND main = find_main();
    if (main) hwnd = child_with_id(main, id);
  }
  if (!hwnd) fail("not found: " + target);
  return hwnd;
}

std::string hex(HWND hwnd) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
  return buf;
}

Json& put_rect(Json& j, std::string_view name, const RECT& r) {
  j.key(name);
  return j.rect(r.left, r.top, r.right, r.bottom);
}

// Client area in screen coordinates.
RECT client_on_screen(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void put_window(Json& j, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG exstyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  j.member("hwnd", hex(hwnd))
      .member("class", class_of(hwnd))
      .member("title", text_of(hwnd))
      .member("pid", pid_of(hwnd));
  put_rect(j, "rect", r);
  put_rect(j, "client", client_on_screen(hwnd));
  j.member("visible", IsWindowVisible(hwnd) != FALSE)
      .member("enabled", IsWindowEnabled(hwnd) != FALSE)
      .member("style", static_cast<long long>(static_cast<DWORD>(style)))
      .member("exstyle", static_cast<long long>(static_cast<DWORD>(exstyle)))
      .member("topmost", (exstyle & WS_EX_TOPMOST) != 0);
  HWND owner = GetWindow(hwnd, GW_OWNER);
  j.key("owner");
  if (owner)
    j.value(hex(owner));
  else
    j.null();
}

GUITHREADINFO thread_info(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
  return info;
}

std::string name_for(HWND hwnd) {
  if (!hwnd) return {};
  std::wstring cls = class_of(hwnd);
  if (cls == holdrim::kMainClass) return "FRMmain";
  if (cls == holdrim::kLockClass) return "FRMlock";
  if (cls == holdrim::kCoverClass) return "cover";
  if (cls == L"#32770") return "msgbox";
  HWND root = GetAncestor(hwnd, GA_ROOT);
  std::wstring root_cls = class_of(root);
  if (root_cls == holdrim::kMainClass) {
    // A control, or a part of one (the edit inside a combo box, say).
    for (HWND h = hwnd; h && h != root; h = GetParent(h)) {
      std::string name = control_name_of(GetDlgCtrlID(h));
      if (!name.empty()) return name;
    }
  }
  if (root_cls == holdrim::kLockClass && GetDlgCtrlID(hwnd) == holdrim::kPicLockId)
    return "PIClock";
  return hex(hwnd);
}

void put_focus(Json& j, HWND any_window_of_thread) {
  GUITHREADINFO info = thread_info(any_window_of_thread);
  j.key("focus");
  if (info.hwndFocus)
    j.value(name_for(info.hwndFocus));
  else
    j.null();
  j.key("active");
  if (info.hwndActive)
    j.value(name_for(info.hwndActive));
  else
    j.null();
}

bool is_check_or_radio(HWND hwnd) {
  if (class_of(hwnd) != L"Button") return false;
  LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void put_control(Json& j, HWND hwnd, HWND main, HWND focus) {
  RECT r;
  GetWindowRect(hwnd, &r);
  RECT origin = client_on_screen(main);
  HWND parent = GetParent(hwnd);
  int id = GetDlgCtrlID(hwnd);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  j.begin_object()
      .member("hwnd", hex(hwnd))
      .member("id", id)
      .member("name", control_name_of(id))
      .member("class", class_of(hwnd))
      .member("text", text_of(hwnd));
  put_rect(j, "rect", r);
  // [x, y, width, height] relative to FRMmain's client area.
  j.key("client").begin_array();
  j.value(static_cast<long long>(r.left - origin.left))
      .value(static_cast<long long>(r.top - origin.top))
      .value(static_cast<long long>(r.right - r.left))
      .value(static_cast<long long>(r.bottom - r.top))
      .end_array();
  j.member("parent", parent == main ? std::string("main") : name_for(parent))
      .member("visible", IsWindowVisible(hwnd) != FALSE)
      .member("shown", (style & WS_VISIBLE) != 0)
      .member("enabled", IsWindowEnabled(hwnd) != FALSE)
      .member("focused", hwnd == focus)
      .member("tabstop", (style & WS_TABSTOP) != 0)
      .member("style", static_cast<long long>(static_cast<DWORD>(style)))
      .member("exstyle",
              static_cast<long long>(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE))));
  j.key("checked");
  if (is_check_or_radio(hwnd)) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(hwnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
    j.value(state == BST_CHECKED);
  } else {
    j.null();
  }
  j.end_object();
}

// Polls until pred() holds or the timeout passes.
bool wait_for(DWORD timeout_ms, const std::function<bool()>& pred) {
  DWORD start = GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (GetTickCount() - start >= timeout_ms) return false;
    Sleep(50);
  }
}

int int_arg(const std::vector<std::string>& args, size_t i, int fallback) {
  return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
}

const std::string& arg(const std::vector<std::string>& args, size_t i) {
  if (i >= args.size()) fail("missing argument " + std::to_string(i));
  return args[i];
}

// A number as C writes it: 123 or 0x7B.
unsigned long long number_arg(const Args& args, size_t i) {
  const std::string& text = arg(args, i);
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end) fail("not a number: " + text);
  return n;
}

// WM_SETTEXT from this process, waiting a bounded time; returns its result.
LRESULT send_text(HWND hwnd, const std::wstring& text) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                           SMTO_ABORTIFHUNG, 20000, &result))
    fail("WM_SETTEXT timed out");
  return static_cast<LRESULT>(result);
}

// Sends WM_NULL to every window of the processes that own the program's
// windows or a message box: Wine puts a thread's painting on the screen only
// when that thread next waits for messages.
void flush_program() {
  std::vector<DWORD> pids;
  const wchar_t* classes[] = {holdrim::kOwnerClass, holdrim::kMainClass, holdrim::kLockClass,
                              holdrim::kCoverClass, L"#32770"};
  std::vector<HWND> all = top_level_windows();
  for (HWND hwnd : all)
    for (const wchar_t* cls : classes)
      if (class_of(hwnd) == cls) pids.push_back(pid_of(hwnd));
  for (HWND hwnd : all) {
    DWORD pid = pid_of(hwnd);
    for (DWORD p : pids) {
      if (p == pid) {
        DWORD_PTR ignored;
        SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
        break;
      }
    }
  }
}

HWND icon_static_of(HWND box) {
  for (HWND child : descendants(box))
    if (class_of(child) == L"Static" &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child))
      return child;
  return nullptr;
}

void describe_msgbox(Json& j, HWND box) {
  DWORD_PTR ignored;
  SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  Sleep(100);  // let the X server take the flushed painting
  SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  put_window(j, box);
  HWND text = GetDlgItem(box, 0xFFFF);
  j.key("text");
  if (text)
    j.value(text_of(text));
  else
    j.null();
  j.key("buttons").begin_array();
  for (HWND child : descendants(box)) {
    if (class_of(child) != L"Button" || !IsWindowVisible(child)) continue;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    j.begin_object()
        .member("id", GetDlgCtrlID(child))
        .member("text", text_of(child))
        .member("default", (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        .end_object();
  }
  j.end_array();
  hr2drive::IconMatch icon = hr2drive::identify_icon(icon_static_of(box));
  j.member("icon", icon.name);
  j.key("icon_scores").begin_object();
  for (auto& [name, score] : icon.scores) j.member(name, score);
  j.end_object();
  put_focus(j, box);
}

BOOL CALLBACK put_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  Json& j = *reinterpret_cast<Json*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  j.begin_object();
  put_rect(j, "rect", info.rcMonitor);
  put_rect(j, "work", info.rcWork);
  j.member("primary", (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
  j.end_object();
  return TRUE;
}

// The entries of an icon group resource, as the .rc compiler writes them.
#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

void put_icon_group(Json& j, const std::wstring& path, int group_id) {
  HMODULE file = LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!file) fail("cannot open the program file");
  auto data = [&](LPCWSTR type, int id, DWORD& size) -> const BYTE* {
    HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(id), type);
    if (!found) return nullptr;
    size = SizeofResource(file, found);
    HGLOBAL loaded = LoadResource(file, found);
    return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  };
  DWORD size = 0;
  const BYTE* group = data(RT_GROUP_ICON, group_id, size);
  if (!group || size < sizeof(GroupIconHeader)) {
    FreeLibrary(file);
    fail("no icon group " + std::to_string(group_id));
  }
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group);
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(group + sizeof *header);
  const size_t count =
      std::min<size_t>(header->count, (size - sizeof *header) / sizeof(GroupIconEntry));
  j.key("images").begin_array();
  for (size_t i = 0; i < count; ++i) {
    const GroupIconEntry& e = entries[i];
    DWORD image_size = 0;
    const BYTE* image = data(RT_ICON, e.id, image_size);
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = image && image_size >= 8 && std::equal(kPng, kPng + 8, image);
    j.begin_object()
        .member("width", e.width ? e.width : 256)
        .member("height", e.height ? e.height : 256)
        .member("colors", e.colors)
        .member("bits", e.bits)
        .member("found", image != nullptr)
        .member("png", png)
        .end_object();
  }
  j.end_array();
  FreeLibrary(file);
}

// The commands, one function each; kCommands below names them.

void cmd_windows(const Args& args, Json& j) {
  bool all = args.size() > 1 && args[1] == "all";
  j.key("windows").begin_array();
  for (HWND hwnd : top_level_windows()) {
    if (!all && !IsWindowVisible(hwnd)) continue;
    j.begin_object();
    put_window(j, hwnd);
    j.end_object();
  }
  j.end_array();
}

void cmd_main(const Args&, Json& j) {
  HWND main = resolve("main");
  put_window(j, main);
  put_focus(j, main);
}

void cmd_controls(const Args&, Json& j) {
  HWND main = resolve("main");
  put_window(j, main);
  put_focus(j, main);
  HWND focus = thread_info(main).hwndFocus;
  j.key("controls").begin_array();
  for (HWND child : descendants(main)) put_control(j, child, main, focus);
  j.end_array();
}

void cmd_lock(const Args&, Json& j) {
  HWND lock = resolve("lock");
  put_window(j, lock);
  HWND pic = child_with_id(lock, holdrim::kPicLockId);
  j.key("PIClock");
  if (pic) {
    j.begin_object();
    put_window(j, pic);
    j.end_object();
  } else {
    j.null();
  }
  j.key("covers").begin_array();
  for (HWND hwnd : top_level_windows()) {
    if (class_of(hwnd) != holdrim::kCoverClass) continue;
    j.begin_object();
    put_window(j, hwnd);
    j.end_object();
  }
  j.end_array();
}

void cmd_children(const Args& args, Json& j) {
  HWND parent = resolve(arg(args, 1));
  j.key("children").begin_array();
  for (HWND child : descendants(parent)) {
    j.begin_object();
    put_window(j, child);
    j.member("id", GetDlgCtrlID(child)).member("parent", hex(GetParent(child)));
    j.end_object();
  }
  j.end_array();
}

void cmd_focus(const Args&, Json& j) {
  HWND main = resolve("main");
  put_focus(j, main);
}

void cmd_wait_window(const Args& args, Json& j) {
  std::wstring cls = holdrim::win::widen(arg(args, 1));
  int timeout = int_arg(args, 2, 10000);
  std::string mode = args.size() > 3 ? args[3] : "";
  bool gone = mode == "gone";
  HWND found = nullptr;
  bool ok = wait_for(timeout, [&] {
    found = find_top(cls.c_str(), mode == "visible");
    return gone ? found == nullptr : found != nullptr;
  });
  if (!ok) fail("timeout waiting for window " + arg(args, 1) + (gone ? " to go" : ""));
  if (found) put_window(j, found);
}

void cmd_msgbox(const Args& args, Json& j) {
  int timeout = int_arg(args, 1, 10000);
  HWND box = nullptr;
  if (!wait_for(timeout, [&] { return (box = find_msgbox()) != nullptr; }))
    fail("timeout waiting for a message box");
  describe_msgbox(j, box);
}

void cmd_answer(const Args& args, Json& j) {
  int id = std::atoi(arg(args, 1).c_str());
  int timeout = int_arg(args, 2, 10000);
  HWND box = nullptr;
  if (!wait_for(timeout, [&] { return (box = find_msgbox()) != nullptr; }))
    fail("timeout waiting for a message box");
  HWND button = GetDlgItem(box, id);
  if (!button) fail("the message box has no button " + std::to_string(id));
  // What a click on the button sends its dialog; posted, so that whatever the
  // answer sets off cannot block the driver.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  j.member("hwnd", hex(box));
}

void cmd_click(const Args& args, Json&) {
  HWND hwnd = resolve(arg(args, 1));
  // Wine's buttons act on a BM_CLICK even while disabled or hidden, which no
  // user can do: refuse those unless asked to force it.
  bool force = args.size() > 2 && args[2] == "force";
  if (!force && !IsWindowEnabled(hwnd)) fail(arg(args, 1) + " is disabled");
  if (!force && !IsWindowVisible(hwnd)) fail(arg(args, 1) + " is not visible");
  PostMessageW(hwnd, BM_CLICK, 0, 0);
}

void cmd_settext(const Args& args, Json&) {
  HWND hwnd = resolve(arg(args, 1));
  std::wstring text = holdrim::win::widen(arg(args, 2));
  DWORD_PTR ignored;
  if (!SendMessageTimeoutW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                           SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored))
    fail("WM_SETTEXT timed out");
}

void cmd_gettext(const Args& args, Json& j) { j.member("text", text_of(resolve(arg(args, 1)))); }

void cmd_setfocus(const Args& args, Json&) {
  HWND hwnd = resolve(arg(args, 1));
  DWORD target_thread = GetWindowThreadProcessId(hwnd, nullptr);
  DWORD own_thread = GetCurrentThreadId();
  AttachThreadInput(own_thread, target_thread, TRUE);
  SetFocus(hwnd);
  AttachThreadInput(own_thread, target_thread, FALSE);
}

void cmd_close(const Args& args, Json&) { PostMessageW(resolve(arg(args, 1)), WM_CLOSE, 0, 0); }

void cmd_sysclose(const Args& args, Json&) {
  PostMessageW(resolve(arg(args, 1)), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// WM_NULL to every window of the program, so that Wine puts their painting on
// the screen.
void cmd_flush(const Args&, Json&) { flush_program(); }

// Wine caches the value per process: ask a fresh process each time.
void cmd_spi_get(const Args&, Json& j) {
  BOOL running = FALSE;
  SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  j.member("value", running ? 1 : 0);
}

void cmd_spi_set(const Args& args, Json&) {
  UINT on = std::atoi(arg(args, 1).c_str()) != 0 ? 1 : 0;
  BOOL previous = FALSE;  // Wine answers from this process's cache: not reported
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, on, &previous, 0);
}

void cmd_monitors(const Args&, Json& j) {
  j.key("monitors").begin_array();
  EnumDisplayMonitors(nullptr, nullptr, put_monitor, reinterpret_cast<LPARAM>(&j));
  j.end_array();
}

void cmd_passchar(const Args& args, Json& j) {
  DWORD_PTR ch = 0;
  if (!SendMessageTimeoutW(resolve(arg(args, 1)), EM_GETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &ch))
    fail("EM_GETPASSWORDCHAR timed out");
  std::wstring text;
  if (ch) text.push_back(static_cast<wchar_t>(ch));
  j.member("char", text);
}

// In Wine's virtual desktop the desktop takes that size.
void cmd_resolution(const Args& args, Json&) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = std::atoi(arg(args, 1).c_str());
  mode.dmPelsHeight = std::atoi(arg(args, 2).c_str());
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
  if (result != DISP_CHANGE_SUCCESSFUL)
    fail("ChangeDisplaySettingsEx answered " + std::to_string(result));
}

void cmd_dpi(const Args&, Json& j) {
  holdrim::win::WindowDc screen(nullptr);
  j.member("dpi", GetDeviceCaps(screen.get(), LOGPIXELSX));
  j.member("dpi_y", GetDeviceCaps(screen.get(), LOGPIXELSY));
  j.member("screen_width", GetSystemMetrics(SM_CXSCREEN));
  j.member("screen_height", GetSystemMetrics(SM_CYSCREEN));
}

void cmd_foreground(const Args&, Json& j) {
  HWND hwnd = GetForegroundWindow();
  j.key("window");
  if (hwnd)
    j.value(name_for(hwnd));
  else
    j.null();
  j.member("class", hwnd ? class_of(hwnd) : std::wstring());
}

void cmd_getsel(const Args& args, Json& j) {
  DWORD start = 0, end = 0;
  if (!SendMessageTimeoutW(resolve(arg(args, 1)), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           nullptr))
    fail("EM_GETSEL timed out");
  j.member("start", static_cast<long long>(start)).member("end", static_cast<long long>(end));
}

void cmd_zorder(const Args& args, Json& j) {
  HWND parent = resolve(args.size() > 1 ? args[1] : "main");
  j.key("children").begin_array();
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string name = control_name_of(GetDlgCtrlID(c));
    j.value(name.empty() ? hex(c) : name);
  }
  j.end_array();
}

void cmd_move(const Args& args, Json&) {
  if (!SetWindowPos(resolve(arg(args, 1)), nullptr, std::atoi(arg(args, 2).c_str()),
                    std::atoi(arg(args, 3).c_str()), 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
    fail("SetWindowPos failed");
}

void cmd_syscolor(const Args& args, Json&) {
  const int element = std::atoi(arg(args, 1).c_str());
  const COLORREF colour = RGB(std::atoi(arg(args, 2).c_str()), std::atoi(arg(args, 3).c_str()),
                              std::atoi(arg(args, 4).c_str()));
  if (!SetSysColors(1, &element, &colour)) fail("SetSysColors failed");
}

void cmd_icons(const Args& args, Json& j) {
  put_icon_group(j, holdrim::win::widen(arg(args, 1)), int_arg(args, 2, 1));
}

void post_to(const Args& args, bool to_thread) {
  HWND hwnd = resolve(arg(args, 1));
  UINT msg = static_cast<UINT>(number_arg(args, 2));
  WPARAM wp = static_cast<WPARAM>(number_arg(args, 3));
  LPARAM lp = static_cast<LPARAM>(number_arg(args, 4));
  BOOL posted = to_thread ? PostThreadMessageW(GetWindowThreadProcessId(hwnd, nullptr), msg, wp, lp)
                          : PostMessageW(hwnd, msg, wp, lp);
  if (!posted) fail("posting failed, error " + std::to_string(GetLastError()));
}

void cmd_post(const Args& args, Json&) { post_to(args, false); }

void cmd_post_thread(const Args& args, Json&) { post_to(args, true); }

void cmd_showwindow(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  j.member("was_visible", ShowWindow(hwnd, static_cast<int>(number_arg(args, 2))) != FALSE);
}

void cmd_setpos(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  const std::string& after = arg(args, 2);
  UINT flags = SWP_NOACTIVATE | (args.size() > 7 ? static_cast<UINT>(number_arg(args, 7)) : 0);
  HWND insert = nullptr;
  if (after == "top")
    insert = HWND_TOP;
  else if (after == "topmost")
    insert = HWND_TOPMOST;
  else if (after == "notopmost")
    insert = HWND_NOTOPMOST;
  else if (after == "bottom")
    insert = HWND_BOTTOM;
  else if (after == "none")
    flags |= SWP_NOZORDER;
  else
    fail("unknown place " + after);
  j.member("result", SetWindowPos(hwnd, insert, static_cast<int>(number_arg(args, 3)),
                                  static_cast<int>(number_arg(args, 4)),
                                  static_cast<int>(number_arg(args, 5)),
                                  static_cast<int>(number_arg(args, 6)), flags) != FALSE);
}

void cmd_settext_long(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  std::wstring text(static_cast<size_t>(number_arg(args, 2)), L'x');
  j.member("result", static_cast<long long>(send_text(hwnd, text)));
}

void cmd_settext_units(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  std::wstring text;
  for (size_t i = 2; i < args.size(); ++i)
    text.push_back(static_cast<wchar_t>(std::strtoul(args[i].c_str(), nullptr, 16)));
  j.member("result", static_cast<long long>(send_text(hwnd, text)));
}

using Command = void (*)(const Args& args, Json& j);

// Every command by name (timeouts in milliseconds; every wait is bounded).
// "quit" is serve()'s own.
void cmd_endsession(const Args& args, Json&) {
  DWORD_PTR ignored;
  if (!SendMessageTimeoutW(resolve(arg(args, 1)), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &ignored))
    fail("WM_ENDSESSION timed out");
}

void cmd_fault(const Args&, Json&) {
  const DWORD pid = pid_of(resolve("main"));
  HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                   PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                               FALSE, pid);
  if (!process) fail("cannot open the program's process");
  // Address 0x10 lies in the first page, which is never mapped.
  auto bad = reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<uintptr_t>(0x10));
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, bad, nullptr, 0, nullptr);
  CloseHandle(process);
  if (!thread) fail("CreateRemoteThread failed");
  CloseHandle(thread);
}

constexpr std::pair<std::string_view, Command> kCommands[] = {
    {"windows", cmd_windows},            // [all]: top-level windows, visible ones unless all
    {"main", cmd_main},                  // FRMmain: rects, caption, styles, focus
    {"controls", cmd_controls},          // FRMmain and every control in it
    {"lock", cmd_lock},                  // FRMlock, PIClock and the covers
    {"children", cmd_children},          // TARGET: every descendant window, with ids
    {"focus", cmd_focus},                // the focused control and the active window
    {"wait_window", cmd_wait_window},    // CLASS TIMEOUT [visible|gone]
    {"msgbox", cmd_msgbox},              // TIMEOUT: wait for a message box, describe it
    {"answer", cmd_answer},              // BUTTON_ID TIMEOUT: press it (6 Yes, 7 No, 1 OK)
    {"click", cmd_click},                // TARGET [force]: BM_CLICK, posted
    {"settext", cmd_settext},            // TARGET TEXT: WM_SETTEXT
    {"gettext", cmd_gettext},            // TARGET: WM_GETTEXT
    {"setfocus", cmd_setfocus},          // TARGET
    {"close", cmd_close},                // TARGET: WM_CLOSE, posted
    {"sysclose", cmd_sysclose},          // TARGET: WM_SYSCOMMAND SC_CLOSE, posted
    {"flush", cmd_flush},                // WM_NULL to the program's windows
    {"spi_get", cmd_spi_get},            // SPI_GETSCREENSAVERRUNNING
    {"spi_set", cmd_spi_set},            // 0|1: SPI_SETSCREENSAVERRUNNING
    {"monitors", cmd_monitors},          // EnumDisplayMonitors
    {"passchar", cmd_passchar},          // TARGET: EM_GETPASSWORDCHAR ("" when none)
    {"resolution", cmd_resolution},      // WIDTH HEIGHT: ChangeDisplaySettingsEx
    {"dpi", cmd_dpi},                    // the system DPI and the screen size
    {"foreground", cmd_foreground},      // the window with the keyboard, of any program
    {"getsel", cmd_getsel},              // TARGET: EM_GETSEL of an edit, start and end
    {"zorder", cmd_zorder},              // [TARGET]: direct children, topmost first
    {"move", cmd_move},                  // TARGET X Y: SetWindowPos to X, Y, as a drag would
    {"syscolor", cmd_syscolor},          // INDEX R G B: SetSysColors, one colour of the scheme
    {"icons", cmd_icons},                // PATH [ID]: the images of the file's icon group
    {"post", cmd_post},                  // TARGET MSG WPARAM LPARAM: PostMessage
    {"post_thread", cmd_post_thread},    // TARGET MSG WPARAM LPARAM: PostThreadMessage
    {"showwindow", cmd_showwindow},      // TARGET CMD: ShowWindow (SW_ number)
    {"setpos", cmd_setpos},              // TARGET top|topmost|notopmost|bottom|none X Y W H [FLAGS]
    {"settext_long", cmd_settext_long},  // TARGET COUNT: WM_SETTEXT of COUNT letters
    {"settext_units", cmd_settext_units},  // TARGET HEX...: WM_SETTEXT of UTF-16 units
    {"endsession", cmd_endsession},        // TARGET: WM_ENDSESSION TRUE, with no session ending
    {"fault", cmd_fault},                  // a thread of the program's started where no code is
};

// Runs one command; fills j's members after "ok".
void run(const Args& args, Json& j) {
  const std::string& cmd = arg(args, 0);
  for (const auto& [name, command] : kCommands) {
    if (name == cmd) {
      command(args, j);
      return;
    }
  }
  fail("unknown command " + cmd);
}

// Answers one command as a JSON line; returns whether it succeeded.
bool answer(const std::vector<std::string>& args) {
  Json j;
  bool ok = true;
  try {
    j.begin_object().member("ok", true);
    run(args, j);
    j.end_object();
  } catch (const Failure& f) {
    ok = false;
    j = Json();
    j.begin_object().member("ok", false).member("error", f.message).end_object();
  }
  std::string line = j.str() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return ok;
}

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      char e = line[++i];
      fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

int serve() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> fields = split_fields(line);
    if (fields[0].empty()) continue;
    if (fields[0] == "quit") {
      std::fputs("{\"ok\":true}\n", stdout);
      std::fflush(stdout);
      break;
    }
    answer(fields);
  }
  return 0;
}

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
HANDLE g_log = INVALID_HANDLE_VALUE;
bool g_refuse = false;

void log_line(const std::string& text) {
  std::string line = text + "\n";
  DWORD written;
  WriteFile(g_log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  FlushFileBuffers(g_log);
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
  g_log = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (g_log != INVALID_HANDLE_VALUE) return true;
  std::fputs("{\"ok\":false,\"error\":\"cannot open the log file\"}\n", stdout);
  return false;
}

int listen(const std::wstring& path, bool refuse) {
  g_refuse = refuse;
  if (!open_log(path)) return 1;
  constexpr wchar_t kListenerClass[] = L"Hr2Drive.Listener";
  HINSTANCE instance = GetModuleHandleW(nullptr);
  holdrim::win::register_window_class(instance, {.name = kListenerClass, .proc = listener_proc});
  HWND hwnd = CreateWindowExW(0, kListenerClass, L"hr2drive listener", WS_OVERLAPPEDWINDOW, 0, 0,
                              200, 100, nullptr, nullptr, instance, nullptr);
  log_line("ready");
  return announce_and_serve(hwnd);
}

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

int keylog(const std::wstring& path) {
  if (!open_log(path)) return 1;
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keylog_proc, GetModuleHandleW(nullptr), 0);
  if (!hook) {
    std::fputs("{\"ok\":false,\"error\":\"no keyboard hook\"}\n", stdout);
    return 1;
  }
  std::fputs("{\"ok\":true}\n", stdout);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(hook);
  return 0;
}

// The intruder: a white window of its own that stays above ordinary
// windows, as a message box, a notification or an always-on-top tool of
// another program would.
LRESULT CALLBACK intruder_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int intruder(const std::vector<std::string>& args) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = intruder_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"Hr2Drive.Intruder";
  RegisterClassW(&wc);
  const bool activate = arg(args, 5) == "activate";
  HWND hwnd =
      CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"hr2drive intruder", WS_POPUP,
                      static_cast<int>(number_arg(args, 1)), static_cast<int>(number_arg(args, 2)),
                      static_cast<int>(number_arg(args, 3)), static_cast<int>(number_arg(args, 4)),
                      nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetForegroundWindow(hwnd);
  UpdateWindow(hwnd);
  return announce_and_serve(hwnd);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Physical pixels: the program is DPI aware, and an unaware client would
  // see its windows scaled.
  SetProcessDPIAware();
  _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n", ends each answer
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(holdrim::win::narrow(argv[i]));
  if (args.empty() || args[0] == "serve") return serve();
  if (args[0] == "listen")
    return listen(holdrim::win::widen(arg(args, 1)), args.size() > 2 && args[2] == "refuse");
  if (args[0] == "keylog") return keylog(holdrim::win::widen(arg(args, 1)));
  if (args[0] == "intruder") {
    try {
      return intruder(args);
    } catch (const Failure& f) {
      std::fputs(("{\"ok\":false,\"error\":\"" + f.message + "\"}\n").c_str(), stdout);
      return 1;
    }
  }
  return answer(args) ? 0 : 1;
}
