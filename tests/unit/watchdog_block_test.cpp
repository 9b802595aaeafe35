// What the watchdog keeps of the records the program writes into the block
// they share: the last whole one with a password, never one caught halfway
// through its writing, nor one that does not read as a record.
#include "logic/watchdog_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace holdrim::unit {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes record_with(std::int16_t failed_attempts, bool password = true) {
  LockRecord r;
  if (password) r.password = StoredPassword::Kept{};
  r.failed_attempts = failed_attempts;
  r.message_text = "typed";
  return encode(r);
}

// The program's side frozen or ended while it writes `bytes`: the sequence
// odd. Every byte is in place already, so that what is read decodes: only
// the sequence says it is not whole.
void begin_writing(WatchdogBlock& block, const Bytes& bytes) {
  shared(block.sequence).fetch_add(1);
  std::memcpy(block.record, bytes.data(), bytes.size());
  shared(block.length).store(static_cast<std::int32_t>(bytes.size()));
}

class Records : public testing::Test {
 protected:
  std::unique_ptr<WatchdogBlock> owned = std::make_unique<WatchdogBlock>();
  WatchdogBlock& block = *owned;
  RecordKeeper keeper;
};

TEST_F(Records, OneCaughtMidWriteIsNotTakenTheLastWholeOneIs) {
  const Bytes first = record_with(1);
  const Bytes second = record_with(2);
  ASSERT_TRUE(write_block_record(block, first));
  keeper.read(block);
  EXPECT_EQ(keeper.bytes(), first);

  begin_writing(block, second);
  keeper.read(block);
  EXPECT_EQ(keeper.bytes(), first);

  // The write done: the new one is taken at the next look.
  shared(block.sequence).fetch_add(1);
  keeper.read(block);
  EXPECT_EQ(keeper.bytes(), second);
}

TEST_F(Records, NothingWhileTheFirstIsBeingWritten) {
  begin_writing(block, record_with(1));
  keeper.read(block);
  EXPECT_TRUE(keeper.bytes().empty());
}

TEST_F(Records, WholeButNoRecordWithAPasswordLeavesTheOneBefore) {
  const Bytes kept = record_with(3);
  ASSERT_TRUE(write_block_record(block, kept));
  keeper.read(block);

  Bytes garbage = record_with(4);
  garbage[garbage.size() / 2] ^= 0xFF;
  garbage.push_back(0);
  for (const Bytes& written : {record_with(5, false), garbage}) {
    ASSERT_TRUE(write_block_record(block, written));
    keeper.read(block);
    EXPECT_EQ(keeper.bytes(), kept);
  }
  // A length out of range or none, whatever else was written.
  for (const long long length : {-1LL, 0LL, static_cast<long long>(kMaxRecordBytes) + 1}) {
    ASSERT_TRUE(write_block_record(block, record_with(6)));
    shared(block.length).store(static_cast<std::int32_t>(length));
    keeper.read(block);
    EXPECT_EQ(keeper.bytes(), kept) << "length " << length;
  }
}

}  // namespace
}  // namespace holdrim::unit
