// The memory the program and its watchdog share while locked, a section that
// only they hold (the parent makes it and the child inherits it), and the
// question the watchdog asks FRMmain before it leaves. The services use it;
// the end-to-end driver, which plays another program of the user's, reads it
// too, and a 64-bit driver reads the blocks of 32-bit programs: the layout is
// the same in both, pinned below, with fixed-width fields only.
//
// A pipe would block its writer once its reader stops reading: a frozen
// watchdog would freeze the program with it. Shared memory never waits. The
// program's beat is a time written here, which asks nothing of the system;
// the watchdog looks at it on its own about once a second, and an event
// wakes it at once only for what it must see at once (a dismissal).
//
// Every field that one side writes while the other may read is read and
// written whole through std::atomic_ref, which is lock-free for these sizes
// on both architectures (asserted below): another process shares no lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "logic/lock_record.h"

namespace holdrim {

// "HR2W": a block of this program's.
inline constexpr std::int32_t kWatchdogBlockMagic = 0x57325248;

// What the child of the two is: the watchdog of the program that started it,
// or the program started again by its watchdog.
enum class ChildRole : std::int32_t { kWatchdog = 1, kResumed = 2 };

struct WatchdogBlock {
  // Written last, once the rest is in place.
  std::int32_t magic;
  ChildRole role;
  // The parent's process as the child holds it: the one it watches, or the
  // watchdog that started it again.
  std::uint64_t parent;
  // The wake event as the child holds it: the program's side sets it when
  // the watchdog must look now, the watchdog's side waits on it.
  std::uint64_t wake;
  // FRMmain, which the watchdog asks; written by the program's side.
  std::uint64_t window;
  // The time of the program's side's last beat (the system's uptime in
  // milliseconds, which both processes read alike), 0 before the first.
  alignas(8) std::int64_t beat_at;
  // Counted up by the program's side, each a dismissal of the watchdog.
  std::int32_t stand_downs;
  // Counted up by the watchdog's side at each look that finds the program
  // alive (about once a second): its answer, which shows the program's side
  // that the watchdog is alive too.
  std::int32_t answers;
  // The system's accessibility hotkeys the program's side has switched off
  // (a bit each, services/accessibility_hotkeys.h), written with the record:
  // the watchdog switches them back on when it loses the program, whose
  // start again switches them off anew.
  std::int32_t hotkeys_off;
  // Set by the program's side once it is up: locked, its picture loaded, its
  // beats coming once a tick. Until then a beat may take longer.
  std::int32_t up;
  // Set by the program's side while the system sleeps: the time it is away
  // is no silence.
  std::int32_t asleep;
  // The lock's record (LockRecord, encoded), written by the program's side:
  // `sequence` is odd while it is being written.
  std::int32_t sequence;
  std::int32_t length;
  unsigned char record[kMaxRecordBytes];
};

// The layout both architectures share.
static_assert(offsetof(WatchdogBlock, magic) == 0);
static_assert(offsetof(WatchdogBlock, role) == 4);
static_assert(offsetof(WatchdogBlock, parent) == 8);
static_assert(offsetof(WatchdogBlock, wake) == 16);
static_assert(offsetof(WatchdogBlock, window) == 24);
static_assert(offsetof(WatchdogBlock, beat_at) == 32);
static_assert(offsetof(WatchdogBlock, stand_downs) == 40);
static_assert(offsetof(WatchdogBlock, answers) == 44);
static_assert(offsetof(WatchdogBlock, hotkeys_off) == 48);
static_assert(offsetof(WatchdogBlock, up) == 52);
static_assert(offsetof(WatchdogBlock, asleep) == 56);
static_assert(offsetof(WatchdogBlock, sequence) == 60);
static_assert(offsetof(WatchdogBlock, length) == 64);
static_assert(offsetof(WatchdogBlock, record) == 68);
static_assert(sizeof(WatchdogBlock) == (68 + kMaxRecordBytes + 7) / 8 * 8);
static_assert(std::atomic_ref<std::int64_t>::is_always_lock_free);
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(alignof(WatchdogBlock) >= std::atomic_ref<std::int64_t>::required_alignment);

// One field of a shared block, read or written whole.
inline std::atomic_ref<std::int32_t> shared(std::int32_t& field) {
  return std::atomic_ref<std::int32_t>(field);
}
inline std::atomic_ref<std::int64_t> shared(std::int64_t& field) {
  return std::atomic_ref<std::int64_t>(field);
}

// Writes a record into the block; false (the block as it was) when it is too
// long.
bool write_block_record(WatchdogBlock& block, std::span<const std::uint8_t> record);

// A beat of the program's side at `now`: one write that a 32-bit reader
// cannot see half done.
inline void write_beat(WatchdogBlock& block, std::uint64_t now) {
  shared(block.beat_at).store(static_cast<std::int64_t>(now));
}
inline std::uint64_t read_beat(WatchdogBlock& block) {
  return static_cast<std::uint64_t>(shared(block.beat_at).load());
}

// The last whole record the program wrote, kept when it reads as one with a
// password: a program frozen or ended halfway through writing leaves the
// one before.
class RecordKeeper {
 public:
  void read(WatchdogBlock& block);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::int32_t seen_ = -1;
  std::vector<std::uint8_t> bytes_;
};

// The watchdog asks FRMmain with this message (WM_APP + 0x2C) whether the
// lock is over: the answer is kLockOverAnswer only if it is. Any program can
// ask.
inline constexpr unsigned kLockOverQuery = 0x8000 + 0x2C;
inline constexpr long kLockOverAnswer = 0x4C4F4B21;

}  // namespace holdrim
