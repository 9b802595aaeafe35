// The watchdog: a second process of the same program file that watches the
// program while it is locked. When the program ends without having been
// unlocked (ended from outside, or by a fault that no handler inside the
// process sees: a fail-fast, a stack overflow, heap corruption), or stops
// beating (suspended, stopped in a debugger), the watchdog ends it if it
// still runs, switches the Ctrl+Alt+Del suppression off and asks for the
// system's own lock, then starts the program again, locked at once from the
// lock's record, and watches that one as its own.
//
// What makes a process a watchdog, or a program started again, is what only
// its parent hands it by inheritance: as its standard input a handle of its
// parent's process, which must be a running (or just ended) copy of the same
// program file, and as its standard output a section that holds the block
// they share (win32/watchdog_block.h), which says which of the two the child
// is. The command line plays no part (the whole of it is the password): a copy
// that anyone else starts is handed no such thing and starts as the program
// itself; one handed a block whose parent fails the checks switches the
// suppression off, asks for the system's lock and ends, having resumed
// nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "logic/lock_record.h"
#include "win32/handle.h"
#include "win32/window_proc.h"

namespace holdrim::win {

// One side's hold on the other: the other's process, their shared block and
// the event that wakes the watchdog at once.
struct WatchdogLink {
  KernelHandle process;
  KernelHandle section;
  MappedView view;
  KernelHandle wake;
  explicit operator bool() const { return process && view && wake; }
};

// What a program that its watchdog started again takes up.
struct Resumed {
  LockRecord record;  // with a password: no other is resumed
  WatchdogLink watchdog;
};

// First thing in wWinMain. In a watchdog it does the watchdog's work and ends
// the process without returning. In a program its watchdog started again it
// returns what that program takes up. In every other copy it returns nothing
// at once and has changed nothing.
std::optional<Resumed> take_handover();

// The program's side: starts, feeds, dismisses and watches its watchdog.
class Watchdog {
 public:
  // Going, it leaves a running watchdog running: only dismiss() is an end of
  // the program's choosing.
  Watchdog() = default;
  ~Watchdog() { keep_beating(false); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // FRMmain, which the watchdog asks before it leaves.
  void set_window(HWND main);
  // The watchdog that started this program again, as its own; mark_up once
  // the program is locked from its record, from when its beats come once a
  // tick.
  void adopt(WatchdogLink watchdog);
  void mark_up();
  // Starts one with the record once the thread's pending painting is done
  // (see watchdog.cpp); to one that runs or is about to start, hands the
  // record.
  void start(std::span<const std::uint8_t> record);
  void update(std::span<const std::uint8_t> record);
  void dismiss();
  // About to start, or started and not ended since.
  bool running();
  // The message loop's own wait has just seen process() running, and the loop
  // handles nothing since but the message it fetched then: while true,
  // running() takes that for its answer and asks the system nothing. An end
  // after that wait is the loop's to see, at its next wait.
  void set_loop_saw_running(bool saw) { loop_saw_running_ = saw; }
  // The program is alive: its time written into the block, which asks the
  // system nothing; the watchdog reads it when it next looks.
  void beat();
  // From true to false, beats come twice a second from a thread of their
  // own (for a minute at most), while the program's thread is held up.
  void keep_beating(bool busy);
  // The busy thread's loop.
  void beat_while_busy();
  // It has answered (looked, and found the program alive) since the last
  // call.
  bool answered();
  // Ends the running one, which does not answer.
  void end();
  // Ends a dismissed one that is still seeing the program off: the program is
  // about to end by its own hand, unlocked.
  void end_dismissed();
  // The running watchdog's process, for the message loop to wait on; null
  // when none runs.
  HANDLE process() const { return link_.process.get(); }
  // The message loop saw process() end: it is let go of, so that the loop
  // does not see the same end again.
  void forget_ended() {
    link_ = WatchdogLink{};
    replacing_ = true;
    loop_saw_running_ = false;
  }

 private:
  LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void cancel_start();
  void launch();
  void write_window();

  AttachedWindow timer_window_;  // message-only, for the deferred start
  bool pending_ = false;
  HWND main_ = nullptr;
  std::vector<std::uint8_t> record_;
  WatchdogLink link_;  // the running watchdog
  LONG answers_seen_ = 0;
  bool loop_saw_running_ = false;
  // The last one ended without being dismissed: its replacement starts at
  // once, the cover having long been painted. Whoever ended it may be about
  // to end the program too.
  bool replacing_ = false;
  // A dismissed watchdog that may still be seeing the program off: ended
  // before the next one starts, so that two never watch.
  KernelHandle leaving_;
  // The thread that beats while the program's is busy, what stops it, and
  // the view of the block it writes its beats into.
  KernelHandle busy_thread_;
  KernelHandle busy_stop_;
  MappedView busy_view_;
};

}  // namespace holdrim::win
