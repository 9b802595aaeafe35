#include "services/watchdog_process.h"

#include <string>
#include <utility>
#include <vector>

#include "logic/beat_watch.h"
#include "services/accessibility_hotkeys.h"
#include "services/event_log.h"
#include "services/own_file.h"
#include "services/policy_store.h"
#include "services/watchdog_start.h"
#include "win32/screen_saver_running.h"
#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

// Told to leave, the watchdog asks the program at once whether the lock is
// over, and gives it this long to answer. The program tells it as soon as the
// right password is known, before its report comes up, so that the report's
// box answers; taking the lock down later can hold the thread up for seconds
// (Wine with no window manager holds it about 2 s at each window it hides).
constexpr UINT kAnswerMs = 2000;
// A session that is ending takes the watchdog with it; it waits that long at
// most before it starts the program again all the same.
constexpr int kSessionEndPolls = 60;

// The process that started this one. (NtQueryInformationProcess has been in
// every NT, and Wine has it; no documented call gives the parent's id without
// a snapshot of every process.)
DWORD parent_process_id() {
  struct BasicInformation {  // PROCESS_BASIC_INFORMATION
    LONG_PTR exit_status;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR base_priority;
    ULONG_PTR id;
    ULONG_PTR parent_id;
  };
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  constexpr int kProcessBasicInformation = 0;
  const auto query = loaded_function<QueryFn>(L"ntdll.dll", "NtQueryInformationProcess");
  BasicInformation info{};
  if (!query ||
      query(GetCurrentProcess(), kProcessBasicInformation, &info, sizeof info, nullptr) != 0)
    return 0;
  return static_cast<DWORD>(info.parent_id);
}

// A handle of this process's parent, which runs (or ran, a moment ago) this
// very program file.
bool is_program_parent(HANDLE handle) {
  const DWORD id = GetProcessId(handle);
  return id != 0 && id == parent_process_id() && runs_own_file(handle);
}

// Whatever ends or freezes the program must not find the desktop open: the
// suppression off and the accessibility hotkeys back on (the program's own
// switches went with it) and the system's lock asked for, which fails under
// Wine, which has no lock of its own. The hotkeys are whatever the block
// says, only ever switched on.
void hand_to_system_lock(WatchdogBlock& block) {
  set_screen_saver_running(false);
  switch_accessibility_hotkeys_on(static_cast<Hotkeys>(shared(block.hotkeys_off).load()));
  LockWorkStation();
}

// A copy handed a block by a parent that fails the checks (another program,
// or a program that is gone without a trace) resumes nothing and waits for
// nothing: the system's lock is asked for, and where the process it was
// handed has ended, the suppression it may have left on is switched off.
[[noreturn]] void give_up(HANDLE handed) {
  if (handed && WaitForSingleObject(handed, 0) != WAIT_TIMEOUT) set_screen_saver_running(false);
  LockWorkStation();
  ExitProcess(0);
}

// Told to leave (see holdrim::stand_down): the program asked, and a silent
// one ended.
StandDown check_stand_down(const WatchdogLink& link) {
  if (WaitForSingleObject(link.process.get(), 0) != WAIT_TIMEOUT)
    return stand_down(true, false, std::nullopt);
  const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(block_of(link).window));
  DWORD owner = 0;
  if (!window || !GetWindowThreadProcessId(window, &owner) ||
      owner != GetProcessId(link.process.get()))
    return stand_down(false, false, std::nullopt);
  DWORD_PTR answer = 0;
  std::optional<bool> over;
  if (SendMessageTimeoutW(window, kLockOverQuery, 0, 0, SMTO_NORMAL, kAnswerMs, &answer))
    over = answer == static_cast<DWORD_PTR>(kLockOverAnswer);
  const StandDown decided = stand_down(false, true, over);
  if (decided == StandDown::kLost) end_process(link.process.get());
  return decided;
}

// How the program was lost, for the event log.
enum class Lost { kEnded, kSilent };

// Watches one program until it is lost; leaves the process when the lock is
// over. Wakes about once a second, or at once when the program calls
// (a dismissal); the program's beats themselves wake nothing (BeatWatch).
Lost watch(const WatchdogLink& link, RecordKeeper& record) {
  WatchdogBlock& block = block_of(link);
  // Counted from the block's start: a dismissal that came before this
  // process first looked is one all the same.
  std::int32_t stand_downs = 0;
  BeatWatch beats(GetTickCount64(), read_beat(block), shared(block.up).load() != 0);
  for (;;) {
    const auto timeout = static_cast<DWORD>(beats.wait_ms(GetTickCount64()));
    // When both are signalled the lower index is reported: an end comes
    // before a call.
    const HANDLE watched[] = {link.process.get(), link.wake.get()};
    const DWORD woke = WaitForMultipleObjects(2, watched, FALSE, timeout);
    if (woke == WAIT_OBJECT_0) return Lost::kEnded;
    const ULONGLONG now = GetTickCount64();
    beats.look(read_beat(block), shared(block.up).load() != 0, now);
    beats.asleep(shared(block.asleep).load() != 0, timeout, now);
    // No beat in time: frozen. A failed wait watches nothing: the same.
    if ((woke != WAIT_TIMEOUT && woke != WAIT_OBJECT_0 + 1) || beats.silent(now)) {
      end_process(link.process.get());
      return Lost::kSilent;
    }
    shared(block.answers).fetch_add(1);
    record.read(block);
    const std::int32_t now_stand_downs = shared(block.stand_downs).load();
    if (now_stand_downs != stand_downs) {
      stand_downs = now_stand_downs;
      switch (check_stand_down(link)) {
        case StandDown::kLeave:
          ExitProcess(0);
        case StandDown::kLost:
          return Lost::kEnded;
        case StandDown::kWatchOn:
          break;
      }
    }
  }
}

// The watchdog's life as such: no window, no message loop, no one-copy
// claim. The program lost is handed to the system's lock, and its record is
// what this process takes the lock up with: the same file, it becomes the
// program itself, covers the screen from its own process before it starts
// anything, and only then starts a watchdog of its own. Nothing is started
// from a file between the loss and the cover.
struct Kept {
  std::vector<std::uint8_t> record;
  EventRecord lost;
};

Kept keep_watch(const WatchdogLink& link) {
  RecordKeeper record;
  record.read(block_of(link));
  const Lost how = watch(link, record);
  record.read(block_of(link));  // what a program that ended left last
  hand_to_system_lock(block_of(link));
  // A real end of the session ends this process too, soon.
  for (int i = 0; i < kSessionEndPolls && GetSystemMetrics(SM_SHUTTINGDOWN); ++i) Sleep(1000);
  const EventRecord lost{
      EventId::kProgramLost,
      {std::string(how == Lost::kSilent ? event_text::kProgramSilent : event_text::kProgramEnded)}};
  if (record.bytes().empty()) {  // nothing to take the lock up with
    report_event_now(lost);
    ExitProcess(0);
  }
  return {record.bytes(), lost};
}

}  // namespace

std::optional<TakenOver> take_handover() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (!(startup.dwFlags & STARTF_USESTDHANDLES)) return std::nullopt;
  // A console, a file or a pipe that a shell passes is no section of this
  // program's.
  HANDLE section = startup.hStdOutput;
  if (!section || section == INVALID_HANDLE_VALUE) return std::nullopt;
  MappedView view(
      MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(WatchdogBlock)));
  if (!view) return std::nullopt;
  WatchdogBlock& block = *static_cast<WatchdogBlock*>(view.get());
  if (shared(block.magic).load() != kWatchdogBlockMagic) return std::nullopt;

  // Handed what only the program or its watchdog hands: from here on this
  // copy never starts as the program itself.
  HANDLE parent = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(block.parent));
  if (!parent || GetProcessId(parent) == 0) give_up(nullptr);
  if (!is_program_parent(parent)) give_up(parent);
  WatchdogLink link;
  link.process.reset(parent);
  link.section.reset(section);
  link.wake.reset(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(block.wake)));
  link.view = std::move(view);
  // Not passed on to anything this process starts.
  for (HANDLE h : {link.process.get(), link.section.get(), link.wake.get()})
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);

  // The program starts a watchdog; no copy is handed anything else.
  if (block.role != ChildRole::kWatchdog) give_up(link.process.get());
  Kept kept = keep_watch(link);
  auto record = decode(kept.record);
  if (!record || !record->password) ExitProcess(0);  // nothing to take the lock up with
  // The program's loss, against the restart budget the lock carries on
  // with (logic/watchdog_keeper.cpp, WatchdogKeeper::lost).
  note_loss(record->losses, GetTickCount64(), restart_budget());
  return TakenOver{std::move(*record), std::move(kept.lost)};
}

}  // namespace holdrim::win
