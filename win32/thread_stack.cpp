#include "win32/thread_stack.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "win32/wine.h"

namespace holdrim::win {

void give_back_unused_stack() {
  // Wine zeroes a new thread's whole stack, which makes it resident;
  // Windows commits a stack as it grows, and leaves nothing to give back.
  if (!running_under_wine()) return;
  // What this function calls, and what the system does on this thread
  // meanwhile, stays well within this; the pages above it are the ones in use.
  constexpr std::uintptr_t kMargin = 64 * 1024;
  volatile char here = 0;
  MEMORY_BASIC_INFORMATION region{};
  if (!VirtualQuery(const_cast<char*>(&here), &region, sizeof region)) return;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::uintptr_t page = system.dwPageSize;
  const auto now = reinterpret_cast<std::uintptr_t>(&here);
  if (now - reinterpret_cast<std::uintptr_t>(region.AllocationBase) <= kMargin) return;
  const std::uintptr_t end = (now - kMargin) & ~(page - 1);
  // The stack's reservation from its lowest address up: its plain read-write
  // pages are the committed stack; the guard page and whatever is only
  // reserved are left as they are.
  for (auto at = reinterpret_cast<std::uintptr_t>(region.AllocationBase); at < end;) {
    if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region)) return;
    const auto base = reinterpret_cast<std::uintptr_t>(region.BaseAddress);
    const std::uintptr_t next = base + region.RegionSize;
    if (region.State == MEM_COMMIT && region.Protect == PAGE_READWRITE) {
      const std::uintptr_t to = std::min(next, end);
      // MEM_RESET keeps the pages committed; its protection is required and
      // ignored.
      if (to > at)
        static_cast<void>(
            VirtualAlloc(reinterpret_cast<void*>(at), to - at, MEM_RESET, PAGE_READWRITE));
    }
    if (next <= at) return;
    at = next;
  }
}

}  // namespace holdrim::win
