#include "tests/e2e/driver/commands.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logic/lock_record.h"
#include "logic/watchdog_block.h"
#include "tests/e2e/driver/access_rules.h"
#include "tests/e2e/driver/describe.h"
#include "tests/e2e/driver/targets.h"
#include "tests/support/open_process.h"
#include "tests/support/window_lists.h"
#include "win32/dc.h"
#include "win32/handle.h"
#include "win32/utf.h"
#include "windows/window_ids.h"

namespace hr2drive {

namespace {

using holdrim::win::KernelHandle;
using holdrim::win::top_level_windows;

// Polls until pred() holds or the timeout passes.
bool wait_for(DWORD timeout_ms, const std::function<bool()>& pred) {
  DWORD start = GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (GetTickCount() - start >= timeout_ms) return false;
    Sleep(50);
  }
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

// The text Event Viewer shows for a record: the message of that id from the
// message table of the file at PATH, with the inserts given.
void cmd_message_text(const Args& args, Json& j) {
  HMODULE file = LoadLibraryExW(holdrim::win::widen(arg(args, 1)).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE);
  if (!file) fail("the file does not load, error " + std::to_string(GetLastError()));
  std::vector<std::wstring> inserts;
  for (std::size_t i = 3; i < args.size(); ++i) inserts.push_back(holdrim::win::widen(args[i]));
  std::vector<DWORD_PTR> pointers;
  for (const std::wstring& i : inserts) pointers.push_back(reinterpret_cast<DWORD_PTR>(i.c_str()));
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      file, static_cast<DWORD>(number_arg(args, 2)), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<LPWSTR>(&text), 0,
      reinterpret_cast<va_list*>(pointers.empty() ? nullptr : pointers.data()));
  const DWORD error = GetLastError();
  FreeLibrary(file);
  if (!length) fail("no such message, error " + std::to_string(error));
  j.member("text", std::wstring_view(text, length));
  LocalFree(text);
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

void cmd_endsession(const Args& args, Json&) {
  DWORD_PTR ignored;
  if (!SendMessageTimeoutW(resolve(arg(args, 1)), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &ignored))
    fail("WM_ENDSESSION timed out");
}

// Starts a thread of the program's at `start`.
void start_thread_in_program(LPTHREAD_START_ROUTINE start) {
  const DWORD pid = pid_of(resolve("main"));
  const KernelHandle process(holdrim::win::open_process_from_outside(
      pid, PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
               PROCESS_VM_WRITE | PROCESS_VM_READ));
  if (!process) fail("cannot open the program's process");
  const KernelHandle thread(
      CreateRemoteThread(process.get(), nullptr, 0, start, nullptr, 0, nullptr));
  if (!thread) fail("CreateRemoteThread failed");
}

void cmd_fault(const Args&, Json&) {
  // Address 0x10 lies in the first page, which is never mapped.
  start_thread_in_program(reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<uintptr_t>(0x10)));
}

// A fail-fast in the program, which ends it on the spot: no handler of its
// own runs. The thread starts at RaiseFailFastException, which kernel32 has
// at the same address in every process of the session.
void cmd_failfast(const Args&, Json&) {
  auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "RaiseFailFastException")));
  if (!start) fail("no RaiseFailFastException");
  start_thread_in_program(start);
}

// What a program other than holdrim2 could hand a copy of holdrim2 that it
// starts, to pass it off as the watchdog: an inheritable handle of the
// running program's process ("program", which is not the copy's parent) or
// of this driver ("driver", the parent, but not holdrim2's file), as
// standard input and named in the block, and as standard output an event,
// or with "block" a section holding a block like the program's that tells
// the copy to resume a lock from a record with a password of this driver's
// making. Says whether the copy ended
// within the timeout, and ends it otherwise.
void cmd_forged_watchdog(const Args& args, Json& j) {
  const std::wstring exe = holdrim::win::widen(arg(args, 1));
  const std::string& kind = arg(args, 2);
  const DWORD timeout_ms = static_cast<DWORD>(int_arg(args, 3, 5000));
  const bool block = args.size() > 4 && arg(args, 4) == "block";
  constexpr DWORD kRights = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
  KernelHandle process_handed;
  if (kind == "program") {
    process_handed.reset(OpenProcess(kRights, TRUE, pid_of(resolve("main"))));
  } else if (kind == "driver") {
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                    process_handed.put(), kRights, TRUE, 0);
  } else {
    fail("forged_watchdog: program or driver");
  }
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  KernelHandle output;
  holdrim::win::MappedView view;
  if (block) {
    output.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE, 0,
                                    sizeof(holdrim::WatchdogBlock), nullptr));
    if (output)
      view.reset(MapViewOfFile(output.get(), FILE_MAP_WRITE, 0, 0, sizeof(holdrim::WatchdogBlock)));
    if (!view) fail("forged_watchdog: no block");
    auto& forged = *static_cast<holdrim::WatchdogBlock*>(view.get());
    forged.magic = holdrim::kWatchdogBlockMagic;
    forged.role = holdrim::ChildRole::kResumed;
    forged.parent = reinterpret_cast<std::uintptr_t>(process_handed.get());  // inherited as is
    holdrim::LockRecord record;
    record.password = holdrim::StoredPassword::Kept{};  // this driver's, whatever it is
    record.failed_attempts = 1234;
    holdrim::write_block_record(forged, holdrim::encode(record));
  } else {
    output.reset(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  }
  if (!process_handed || !output) fail("forged_watchdog: no handles");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = process_handed.get();
  startup.hStdOutput = output.get();
  std::wstring command = L"\"" + exe + L"\"";
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &started))
    fail("forged_watchdog: CreateProcess failed");
  const KernelHandle thread(started.hThread);
  const KernelHandle copy(started.hProcess);
  const bool ended = WaitForSingleObject(copy.get(), timeout_ms) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(copy.get(), 1);
    WaitForSingleObject(copy.get(), timeout_ms);
  }
  DWORD code = 0;
  GetExitCodeProcess(copy.get(), &code);
  j.member("ended", ended);
  j.member("exit_code", static_cast<int>(code));
}

// Every process of the session that runs the file named `exe`, by id.
std::set<DWORD> processes_named(const std::wstring& exe) {
  std::set<DWORD> found;
  const holdrim::win::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry))
    if (CompareStringOrdinal(entry.szExeFile, -1, exe.c_str(), -1, TRUE) == CSTR_EQUAL)
      found.insert(entry.th32ProcessID);
  return found;
}

// The first thread of process `pid`, 0 while it has none.
DWORD first_thread_of(DWORD pid) {
  const holdrim::win::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == pid) return entry.th32ThreadID;
  return 0;
}

// The threads of process `pid`, by id.
std::set<DWORD> threads_of(DWORD pid) {
  std::set<DWORD> found;
  const holdrim::win::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return found;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == pid) found.insert(entry.th32ThreadID);
  return found;
}

// Unlock pressed (posted) with whatever the prompt's box holds, and the
// program's main thread suspended, as another program of the user's could
// where the access rules let it, the moment a new thread shows in the
// program: the thread that beats while the slow hash holds the main thread
// up. "held": that thread still runs a moment later, the main thread
// stopped in the middle of its work.
void cmd_stop_mid_hash(const Args& args, Json& j) {
  const DWORD timeout_ms = static_cast<DWORD>(int_arg(args, 1, 10000));
  DWORD pid = 0;
  const DWORD main_thread = GetWindowThreadProcessId(resolve("main"), &pid);
  const std::set<DWORD> before = threads_of(pid);
  PostMessageW(resolve("CMDunlocksys"), BM_CLICK, 0, 0);
  DWORD busy = 0;
  const DWORD start = GetTickCount();
  // No sleep between looks: the hash takes a fraction of a second.
  while (!busy && GetTickCount() - start < timeout_ms)
    for (DWORD tid : threads_of(pid))
      if (!before.count(tid)) busy = tid;
  if (!busy) fail("stop_mid_hash: no thread started for the hash");
  const KernelHandle thread(
      holdrim::win::open_thread_from_outside(main_thread, THREAD_SUSPEND_RESUME));
  if (!thread || SuspendThread(thread.get()) == static_cast<DWORD>(-1))
    fail("stop_mid_hash: the main thread cannot be suspended");
  Sleep(300);
  const KernelHandle beating(OpenThread(SYNCHRONIZE, FALSE, busy));
  j.member("held", beating && WaitForSingleObject(beating.get(), 0) == WAIT_TIMEOUT);
}

// Watches, as another program of the user's could, for the next copy of the
// program to start after `trigger` ("lock": CMDlock clicked; "failfast": the
// program ended on the spot, so that its watchdog starts it again), and opens
// it and its first thread with a plain OpenProcess and OpenThread the moment
// they show in the process list, before the copy's own code runs: "process"
// and "thread" say whether the rights to end, suspend and take handles from
// them were granted.
void cmd_catch_child(const Args& args, Json& j) {
  const std::string& trigger = arg(args, 1);
  const DWORD timeout_ms = static_cast<DWORD>(int_arg(args, 2, 20000));
  std::wstring exe(MAX_PATH, L'\0');
  {
    const KernelHandle program(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid_of(resolve("main"))));
    DWORD size = static_cast<DWORD>(exe.size());
    if (!program || !QueryFullProcessImageNameW(program.get(), 0, exe.data(), &size))
      fail("catch_child: the program's file");
    exe.resize(size);
    exe = exe.substr(exe.find_last_of(L"\\/") + 1);
  }
  const std::set<DWORD> before = processes_named(exe);
  if (trigger == "lock") {
    PostMessageW(resolve("CMDlock"), BM_CLICK, 0, 0);
  } else if (trigger == "failfast") {
    cmd_failfast(args, j);
  } else {
    fail("catch_child: lock or failfast");
  }
  constexpr DWORD kProcessRights = PROCESS_TERMINATE | PROCESS_DUP_HANDLE | PROCESS_SUSPEND_RESUME;
  constexpr DWORD kThreadRights = THREAD_TERMINATE | THREAD_SUSPEND_RESUME | THREAD_SET_CONTEXT;
  DWORD child = 0;
  DWORD thread = 0;
  const DWORD start = GetTickCount();
  // No sleep between looks: the gap being looked for is short.
  while (!thread && GetTickCount() - start < timeout_ms) {
    if (!child)
      for (DWORD pid : processes_named(exe))
        if (!before.count(pid)) child = pid;
    if (child) thread = first_thread_of(child);
  }
  if (!thread) fail("catch_child: no new copy started");
  const KernelHandle opened_thread(OpenThread(kThreadRights, FALSE, thread));
  const KernelHandle opened(OpenProcess(kProcessRights, FALSE, child));
  j.member("pid", static_cast<long long>(child));
  j.member("process", static_cast<bool>(opened));
  j.member("thread", static_cast<bool>(opened_thread));
}

// The blocks the program shares with its watchdog, found as another program
// of the user's would find them where the system lets it at the program's
// handles (Wine always does): the program's process opened, its handles
// duplicated one by one, each section among them mapped and its first bytes
// compared. Calls `each` for each block; returns how many there were.
int for_each_block(const std::function<void(holdrim::WatchdogBlock&)>& each) {
  const KernelHandle program(
      holdrim::win::open_process_from_outside(pid_of(resolve("main")), PROCESS_DUP_HANDLE));
  if (!program) fail("the program's process cannot be opened");
  int found = 0;
  for (ULONG_PTR value = 4; value < 0x4000; value += 4) {
    KernelHandle handle;
    if (!DuplicateHandle(program.get(), reinterpret_cast<HANDLE>(value), GetCurrentProcess(),
                         handle.put(), 0, FALSE, DUPLICATE_SAME_ACCESS))
      continue;
    const holdrim::win::MappedView view(MapViewOfFile(handle.get(), FILE_MAP_READ | FILE_MAP_WRITE,
                                                      0, 0, sizeof(holdrim::WatchdogBlock)));
    if (!view) continue;
    auto& block = *static_cast<holdrim::WatchdogBlock*>(view.get());
    if (block.magic != holdrim::kWatchdogBlockMagic) continue;
    each(block);
    ++found;
  }
  return found;
}

// Tells the watchdog to leave, as another program could: a dismissal counted
// in each block. Says how many blocks there were, and the beats the watchdog
// had answered.
void cmd_stand_down(const Args&, Json& j) {
  long long answers = -1;
  j.member("blocks", for_each_block([&](holdrim::WatchdogBlock& block) {
             holdrim::shared(block.stand_downs).fetch_add(1);
             answers = holdrim::shared(block.answers).load();
           }));
  j.member("answers", answers);
}

// The beats the watchdog has answered (-1: no block found).
void cmd_watchdog_answers(const Args&, Json& j) {
  long long answers = -1;
  for_each_block(
      [&](holdrim::WatchdogBlock& block) { answers = holdrim::shared(block.answers).load(); });
  j.member("answers", answers);
}

void cmd_enable(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  j.member("was_disabled", EnableWindow(hwnd, number_arg(args, 2) ? TRUE : FALSE) != FALSE);
}

void cmd_send(const Args& args, Json& j) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(resolve(arg(args, 1)), static_cast<UINT>(number_arg(args, 2)),
                           static_cast<WPARAM>(number_arg(args, 3)),
                           static_cast<LPARAM>(number_arg(args, 4)), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &result))
    fail("the message timed out");
  j.member("result", static_cast<long long>(result));
}

// WM_SETTINGCHANGE with a text, sent to every top-level window as the
// system sends it when Group Policy has been applied ("Policy"); it returns
// once every window has handled it.
void cmd_setting_change(const Args& args, Json&) {
  const std::string& text = arg(args, 1);
  const std::wstring wide(text.begin(), text.end());
  if (!SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                           reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, nullptr))
    fail("the message timed out");
}

// The address of a function of a system library as this process has it,
// which under Wine is where every process of the same bitness has it: a
// timer procedure that another program could name in a forged WM_TIMER.
void cmd_proc_address(const Args& args, Json& j) {
  HMODULE handle = GetModuleHandleA(arg(args, 1).c_str());
  if (!handle) handle = LoadLibraryA(arg(args, 1).c_str());
  FARPROC proc = handle ? GetProcAddress(handle, arg(args, 2).c_str()) : nullptr;
  if (!proc) fail("no such function");
  j.member("address", static_cast<long long>(reinterpret_cast<INT_PTR>(proc)));
}

// Sent, as SendMessage would, without waiting for the answer: a message that
// starts a modal loop in the program leaves the driver free meanwhile.
void cmd_send_notify(const Args& args, Json&) {
  if (!SendNotifyMessageW(resolve(arg(args, 1)), static_cast<UINT>(number_arg(args, 2)),
                          static_cast<WPARAM>(number_arg(args, 3)),
                          static_cast<LPARAM>(number_arg(args, 4))))
    fail("sending failed, error " + std::to_string(GetLastError()));
}

void cmd_setrgn(const Args& args, Json& j) {
  const int left = static_cast<int>(number_arg(args, 2));
  const int top = static_cast<int>(number_arg(args, 3));
  holdrim::win::Region region(CreateRectRgn(left, top, left + static_cast<int>(number_arg(args, 4)),
                                            top + static_cast<int>(number_arg(args, 5))));
  // The system owns the region once it is set.
  const bool set = SetWindowRgn(resolve(arg(args, 1)), region.get(), TRUE) != 0;
  if (set) static_cast<void>(region.release());
  j.member("result", set);
}

void cmd_region(const Args& args, Json& j) {
  RECT box{};
  j.member("region", GetWindowRgnBox(resolve(arg(args, 1)), &box) != ERROR);
}

void cmd_addexstyle(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  const auto bits = static_cast<LONG_PTR>(number_arg(args, 2));
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | bits);
  // A layered window with alpha 0 is invisible; it fails where the style
  // did not take.
  if (bits & WS_EX_LAYERED)
    j.member("alpha_set", SetLayeredWindowAttributes(hwnd, 0, 0, LWA_ALPHA) != FALSE);
  j.member("exstyle", static_cast<long long>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
}

void cmd_setparent(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  j.member("result", SetParent(hwnd, resolve(arg(args, 2))) != nullptr);
}

// Another owner for a top-level window, as any program can give one
// (GWLP_HWNDPARENT): the owner it has right after the call.
void cmd_setowner(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(resolve(arg(args, 2))));
  j.member("owner", hex(GetWindow(hwnd, GW_OWNER)));
}

// Where a window hangs: top-level (the desktop its parent) or not, and its
// owner.
void cmd_parent(const Args& args, Json& j) {
  HWND hwnd = resolve(arg(args, 1));
  j.member("top_level", GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow())
      .member("owner", hex(GetWindow(hwnd, GW_OWNER)));
}

// The clipboard's text; with TEXT, puts TEXT there first.
void cmd_clipboard(const Args& args, Json& j) {
  if (!OpenClipboard(nullptr)) fail("cannot open the clipboard");
  if (args.size() > 1) {
    const std::wstring text = holdrim::win::widen(args[1]);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (memory) {
      std::copy(text.c_str(), text.c_str() + text.size() + 1,
                static_cast<wchar_t*>(GlobalLock(memory)));
      GlobalUnlock(memory);
      EmptyClipboard();
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
  }
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  j.member("text", holdrim::win::narrow(text));
}

// The access rules of the program (the process of FRMmain), of what it
// started, and of their threads.
void cmd_access(const Args&, Json& j) { put_access_rules(j, pid_of(resolve("main"))); }

// The program's command line as the system keeps it for others to read (a
// process list's command-line column): the line of its process parameters,
// with the length recorded there, in UTF-16 units, and the units that follow
// it up to the buffer's end as recorded. Read from its memory, as an
// administrator's tools may (Wine has no ProcessCommandLineInformation).
void cmd_cmdline(const Args&, Json& j) {
  using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto query = ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
                           GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
  const KernelHandle process(holdrim::win::open_process_from_outside(
      pid_of(resolve("main")), PROCESS_QUERY_INFORMATION | PROCESS_VM_READ));
  if (!query || !process) fail("cannot open the program's process");
  PROCESS_BASIC_INFORMATION basic{};
  if (query(process.get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
    fail("no basic information");
  auto read = [&](const void* at, void* into, SIZE_T size) {
    if (!ReadProcessMemory(process.get(), at, into, size, nullptr)) fail("cannot read its memory");
  };
  PEB peb{};
  read(basic.PebBaseAddress, &peb, sizeof peb);
  RTL_USER_PROCESS_PARAMETERS parameters{};
  read(peb.ProcessParameters, &parameters, sizeof parameters);
  const UNICODE_STRING& line = parameters.CommandLine;
  std::wstring text(std::max(line.Length, line.MaximumLength) / sizeof(wchar_t), L'\0');
  read(line.Buffer, text.data(), text.size() * sizeof(wchar_t));
  j.member("text", text.substr(0, line.Length / sizeof(wchar_t)))
      .member("after", text.substr(line.Length / sizeof(wchar_t)));
}

// What another program of the user's can do to a file that holdrim2 runs
// from: "move" it to TARGET (MoveFileExW, as a rename; a folder too),
// "delete" it, or "write" (open it for writing, as an overwrite starts).
// Says whether the system let it, and its error otherwise.
void cmd_file(const Args& args, Json& j) {
  const std::string& op = arg(args, 1);
  const std::wstring path = holdrim::win::widen(arg(args, 2));
  BOOL done = FALSE;
  if (op == "move") {
    done = MoveFileExW(path.c_str(), holdrim::win::widen(arg(args, 3)).c_str(), 0);
  } else if (op == "delete") {
    done = DeleteFileW(path.c_str());
  } else if (op == "write") {
    const holdrim::win::FileHandle file(CreateFileW(
        path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, 0, nullptr));
    done = static_cast<bool>(file);
  } else {
    fail("file: move, delete or write");
  }
  j.member("done", done != FALSE)
      .member("error", static_cast<long long>(done ? 0 : GetLastError()));
}

using Command = void (*)(const Args& args, Json& j);

// Every command by name (timeouts in milliseconds; every wait is bounded).
// "quit" is serve()'s own.
constexpr std::pair<std::string_view, Command> kCommands[] = {
    {"windows", cmd_windows},            // [all]: top-level windows, visible ones unless all
    {"main", cmd_main},                  // FRMmain: rects, caption, styles, focus
    {"controls", cmd_controls},          // FRMmain and every control in it
    {"lock", cmd_lock},                  // FRMlock, PIClock and the covers
    {"children", cmd_children},          // TARGET: every descendant window, with ids
    {"focus", cmd_focus},                // the focused control and the active window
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
    {"failfast", cmd_failfast},            // RaiseFailFastException on a thread of the program's
    {"forged_watchdog", cmd_forged_watchdog},    // PATH program|driver TIMEOUT [block]: see above
    {"stand_down", cmd_stand_down},              // a dismissal counted in the watchdog's block
    {"watchdog_answers", cmd_watchdog_answers},  // the beats it answered, from its block
    {"stop_mid_hash", cmd_stop_mid_hash},  // [TIMEOUT]: Unlock, the main thread stopped mid-hash
    {"catch_child", cmd_catch_child},  // lock|failfast [TIMEOUT]: the next copy opened as it starts
    {"enable", cmd_enable},            // TARGET 0|1: EnableWindow
    {"send", cmd_send},                // TARGET MSG WPARAM LPARAM: SendMessage, its result
    {"proc_address", cmd_proc_address},  // MODULE NAME: a system function's address here
    {"message_text", cmd_message_text},  // PATH ID [INSERT...]: a message of the file's table
    {"setting_change", cmd_setting_change},  // TEXT: WM_SETTINGCHANGE to every window
    {"send_notify", cmd_send_notify},    // TARGET MSG WPARAM LPARAM: SendNotifyMessage, no wait
    {"setrgn", cmd_setrgn},              // TARGET X Y W H: SetWindowRgn of that rectangle
    {"region", cmd_region},              // TARGET: whether it has a window region
    {"addexstyle", cmd_addexstyle},      // TARGET BITS: more extended styles (layered: alpha 0)
    {"setparent", cmd_setparent},        // TARGET PARENT: SetParent
    {"setowner", cmd_setowner},          // TARGET OWNER: another owner (GWLP_HWNDPARENT)
    {"parent", cmd_parent},              // TARGET: top-level or not, and the owner
    {"clipboard", cmd_clipboard},        // [TEXT]: the clipboard's text, TEXT put there first
    {"cmdline", cmd_cmdline},  // the program's command line as the system gives it to others
    {"access", cmd_access},    // the access rules of the program, its watchdog, their threads
    {"file", cmd_file},        // move|delete|write PATH [TARGET]: another program at the file
};

}  // namespace

void run_command(const Args& args, Json& j) {
  const std::string& cmd = arg(args, 0);
  for (const auto& [name, command] : kCommands) {
    if (name == cmd) {
      command(args, j);
      return;
    }
  }
  fail("unknown command " + cmd);
}

}  // namespace hr2drive
