// The program's records in the system's event log: the Application log,
// source "Holdrim2", whose texts are the message table built into the
// program (resources/events.mc).
//
// ReportEventW may wait on the event log service, so the program's thread
// only queues a record: a thread of the program's own writes what is queued
// and ends, and the source is opened for the first record. (Not a thread of
// the system's pool, which would stay on without the program's access
// rules.) Nothing is written when the source cannot be opened; the lock does
// not depend on it. Where the program says so (set_starter), that thread
// starts only once the program's pending painting is done, so that a record
// of the lock or of a wrong password never holds up the cover's or the
// message's paint.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>

#include "logic/ui.h"
#include "win32/handle.h"

namespace holdrim::win {

class WinEventLog final : public EventLog {
 public:
  WinEventLog();
  ~WinEventLog() override;
  WinEventLog(const WinEventLog&) = delete;
  WinEventLog& operator=(const WinEventLog&) = delete;

  void report(EventRecord record) override;
  // From now on a writer that is due is started by start_due(), which
  // `start_later` arranges to be called soon (after the painting).
  void set_starter(std::function<void()> start_later) { start_later_ = std::move(start_later); }
  // Starts the writer, if one is due.
  void start_due();
  // Waits, at most `ms`, until every record handed over is written: before
  // the process ends, which would end the writer with it.
  void flush(DWORD ms);

 private:
  static DWORD WINAPI writer(void* self);
  void start_writer();
  void drain();

  SRWLOCK lock_ = SRWLOCK_INIT;
  std::deque<EventRecord> queue_;  // under lock_
  bool draining_ = false;          // under lock_: a writer runs, or is about to
  bool due_ = false;               // under lock_: a writer waits for start_due()
  std::function<void()> start_later_;
  KernelHandle idle_;        // set while nothing waits to be written
  HANDLE source_ = nullptr;  // the writer's alone (one at a time)
};

// Writes one record at once, on the calling thread, through a source opened
// and closed for it: for the watchdog, which reports seldom and has no
// thread to spare.
void report_event_now(const EventRecord& record);

}  // namespace holdrim::win
