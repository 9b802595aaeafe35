// Fuzzes the lock record's parser: whatever another process leaves, a record
// that reads back is one that encode() writes byte for byte, and nothing
// longer than a record is read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "logic/lock_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto record = holdrim::decode(bytes);
  if (!record) return 0;
  const auto again = holdrim::encode(*record);
  if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin())) std::abort();
  return 0;
}
