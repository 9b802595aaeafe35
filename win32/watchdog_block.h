// The memory the program and its watchdog share while locked, a section that
// only they hold (the parent makes it and the child inherits it), and the
// question the watchdog asks FRMmain before it leaves. The services use it;
// the end-to-end driver, which plays another program of the user's, reads it
// too.
//
// A pipe would block its writer once its reader stops reading: a frozen
// watchdog would freeze the program with it. Shared memory never waits. The
// program's beat is a time written here, which asks nothing of the system;
// the watchdog looks at it on its own about once a second, and an event
// wakes it at once only for what it must see at once (a dismissal).
#pragma once

#include <windows.h>

#include <cstring>
#include <span>

#include "logic/lock_record.h"

namespace holdrim::win {

// "HR2W": a block of this program's.
inline constexpr LONG kWatchdogBlockMagic = 0x57325248;

// What the child of the two is: the watchdog of the program that started it,
// or the program started again by its watchdog.
enum class ChildRole : LONG { kWatchdog = 1, kResumed = 2 };

struct WatchdogBlock {
  LONG magic;
  ChildRole role;
  // The wake event as the child holds it: the program's side sets it when
  // the watchdog must look now, the watchdog's side waits on it.
  ULONGLONG wake;
  // FRMmain, which the watchdog asks; written by the program's side.
  ULONGLONG window;
  // The time of the program's side's last beat (GetTickCount64), 0 before
  // the first; written and read whole (write_beat, read_beat).
  volatile LONGLONG beat_at;
  // Counted up by the program's side, each a dismissal of the watchdog.
  volatile LONG stand_downs;
  // Counted up by the watchdog's side at each look that finds the program
  // alive (about once a second): its answer, which shows the program's side
  // that the watchdog is alive too.
  volatile LONG answers;
  // The system's accessibility hotkeys the program's side has switched off
  // (a bit each, services/accessibility_hotkeys.h), written with the record:
  // the watchdog switches them back on when it loses the program, whose
  // start again switches them off anew.
  volatile LONG hotkeys_off;
  // Set by the program's side once it is up: locked, its picture loaded, its
  // beats coming once a tick. Until then a beat may take longer.
  volatile LONG up;
  // The lock's record (LockRecord, encoded), written by the program's side:
  // `sequence` is odd while it is being written.
  volatile LONG sequence;
  volatile LONG length;
  unsigned char record[kMaxRecordBytes];
};

// Writes a record into the block; false (the block as it was) when it is too
// long.
inline bool write_block_record(WatchdogBlock& block, std::span<const std::uint8_t> record) {
  if (record.size() > kMaxRecordBytes) return false;
  InterlockedIncrement(&block.sequence);
  std::memcpy(block.record, record.data(), record.size());
  block.length = static_cast<LONG>(record.size());
  InterlockedIncrement(&block.sequence);
  return true;
}

// A beat of the program's side: the time it was alive, in one write that a
// 32-bit reader cannot see half done.
inline void write_beat(WatchdogBlock& block) {
  InterlockedExchange64(&block.beat_at, static_cast<LONGLONG>(GetTickCount64()));
}

inline ULONGLONG read_beat(WatchdogBlock& block) {
  return static_cast<ULONGLONG>(InterlockedCompareExchange64(&block.beat_at, 0, 0));
}

// The watchdog asks FRMmain with this message whether the lock is over: the
// answer is kLockOverAnswer only if it is. Any program can ask.
inline constexpr UINT kLockOverQuery = WM_APP + 0x2C;
inline constexpr LRESULT kLockOverAnswer = 0x4C4F4B21;

}  // namespace holdrim::win
