// What both sides of the watchdog share: the link one holds to the other,
// and the start of a child, which is how each side comes to be. The program
// starts its watchdog; the watchdog starts the program again.
//
// What makes a process a watchdog, or a program started again, is what only
// its parent hands it: as its standard output, inherited, a section that
// holds the block they share (logic/watchdog_block.h), which says which of
// the two the child is and names a handle of its parent's process, which
// must be a running (or just ended) copy of the same program file. The
// parent starts the child suspended and writes the block, and hands it that
// handle, only once it has seen that the child runs the program's own file
// (services/own_file.h): a child of any other file gets a blank section,
// never runs and is ended. The command line plays no part (the whole of it
// is the password): a copy that anyone else starts is handed no such thing
// and starts as the program itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "logic/watchdog_block.h"
#include "win32/handle.h"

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

inline WatchdogBlock& block_of(const WatchdogLink& link) {
  return *static_cast<WatchdogBlock*>(link.view.get());
}

// The program's side's part of the block: the record, with the
// accessibility hotkeys the program has switched off.
void write_state(WatchdogBlock& block, std::span<const std::uint8_t> record);

// Starts this program file again as `role`, with a new block that holds
// `record` (and `window`, FRMmain, for a watchdog to ask), and returns this
// side's link to it; nothing when it could not be started or runs another
// file.
std::optional<WatchdogLink> start_child(ChildRole role, std::span<const std::uint8_t> record,
                                        HWND window);

// Ends a process that no longer counts, so that it does not come back
// beside the new one.
void end_process(HANDLE process);

}  // namespace holdrim::win
