#include "logic/watchdog_block.h"

#include <cstring>
#include <utility>

namespace holdrim {

bool write_block_record(WatchdogBlock& block, std::span<const std::uint8_t> record) {
  if (record.size() > kMaxRecordBytes) return false;
  shared(block.sequence).fetch_add(1);
  std::memcpy(block.record, record.data(), record.size());
  shared(block.length).store(static_cast<std::int32_t>(record.size()));
  shared(block.sequence).fetch_add(1);
  return true;
}

void RecordKeeper::read(WatchdogBlock& block) {
  const std::int32_t sequence = shared(block.sequence).load();
  if ((sequence & 1) || sequence == seen_) return;
  const std::int32_t length = shared(block.length).load();
  if (length < 0 || static_cast<std::size_t>(length) > kMaxRecordBytes) return;
  std::vector<std::uint8_t> copy(block.record, block.record + length);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (shared(block.sequence).load() != sequence) return;
  seen_ = sequence;
  const auto record = decode(copy);
  if (record && record->password) bytes_ = std::move(copy);
}

}  // namespace holdrim
