#include "logic/secret_text.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace holdrim {

namespace {
SecretMemory g_memory;

// A block's first byte says where it came from, the platform's secret memory
// or the heap; the text starts after a header that keeps its alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

void secure_zero(void* data, std::size_t size) {
  // Stores through a volatile pointer are never left out.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (size--) *p++ = 0;
}

void set_secret_memory(SecretMemory memory) { g_memory = memory; }

namespace detail {

void* secret_allocate(std::size_t bytes) {
  const std::size_t total = kHeader + bytes;
  void* block = g_memory.allocate ? g_memory.allocate(total) : nullptr;
  const bool from_platform = block != nullptr;
  if (!block) block = ::operator new(total);
  std::memset(block, 0, total);
  *static_cast<bool*>(block) = from_platform;
  return static_cast<unsigned char*>(block) + kHeader;
}

void secret_release(void* data, std::size_t bytes) {
  void* block = static_cast<unsigned char*>(data) - kHeader;
  const std::size_t total = kHeader + bytes;
  const bool from_platform = *static_cast<bool*>(block);
  secure_zero(block, total);
  if (from_platform) {
    g_memory.release(block, total);
  } else {
    ::operator delete(block);
  }
}

}  // namespace detail
}  // namespace holdrim
