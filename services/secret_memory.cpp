#include "services/secret_memory.h"

#include <windows.h>

#include <bitset>

#include "logic/secret_text.h"

namespace holdrim::win {

namespace {

// A slot a page: secrets are few and short (a password box's text, its UTF-8
// form and the command line, a few at a time), so a page each is plenty and
// keeps the bookkeeping trivial. 16 pages stay well inside the working set a
// process may lock by default.
constexpr std::size_t kSlotBytes = 4096;
constexpr std::size_t kSlots = 16;

unsigned char* g_pages = nullptr;
std::bitset<kSlots> g_used;

void* allocate(std::size_t bytes) {
  if (!g_pages || bytes > kSlotBytes) return nullptr;
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (g_used[i]) continue;
    g_used[i] = true;
    return g_pages + i * kSlotBytes;
  }
  return nullptr;
}

void release(void* data, std::size_t) {
  const auto at = static_cast<std::size_t>(static_cast<unsigned char*>(data) - g_pages);
  g_used[at / kSlotBytes] = false;
}

}  // namespace

void keep_secrets_off_the_page_file() {
  void* pages =
      VirtualAlloc(nullptr, kSlots * kSlotBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!pages) return;
  // Refused (a working set too small, a policy): the heap serves instead.
  if (!VirtualLock(pages, kSlots * kSlotBytes)) {
    VirtualFree(pages, 0, MEM_RELEASE);
    return;
  }
  g_pages = static_cast<unsigned char*>(pages);
  set_secret_memory({allocate, release});
}

}  // namespace holdrim::win
