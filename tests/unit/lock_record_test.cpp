// The lock's record comes from another process: what encode() writes reads
// back the same, and anything else is refused whole.
#include "logic/lock_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace holdrim::unit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every field away from its default.
LockRecord full_record() {
  LockRecord r;
  StoredPassword::Kept kept;
  for (std::size_t i = 0; i < kept.salt.size(); ++i)
    kept.salt[i] = static_cast<std::uint8_t>(i + 1);
  for (std::size_t i = 0; i < kept.key.size(); ++i)
    kept.key[i] = static_cast<std::uint8_t>(0xF0 - i);
  r.password = kept;
  r.wrong_password_message = "Nope, \xC3\xA9t\xC3\xA9";
  r.failed_attempts = 32767;
  r.countdown = 3540;
  r.wrong_in_a_row = 1'000'000;
  r.wait_until_ms = 0x0123456789ABCDEFull;
  r.wait_held = true;
  r.written_ms = 0xFEDCBA9876543210ull;
  r.lock_color = 0x00FFFFFF;
  r.lock_picture = "C:\\pictures\\cat.png";
  r.message_text = "typed, not applied";
  r.message_checked = false;
  r.action = TimedAction::kReboot;
  r.minutes = 59;
  r.window_left = -kMaxRecordTwips;
  r.window_top = kMaxRecordTwips;
  r.minutes_shown = true;
  r.apply_enabled = true;
  r.set_enabled = true;
  r.swatch = 0x00123456;
  r.chosen_color = 0x00654321;
  r.chosen_file = "C:\\pictures\\dog.bmp";
  return r;
}

TEST(LockRecord, ReadsBackWhatWasWritten) {
  LockRecord longest = full_record();
  longest.wrong_password_message.assign(kMaxRecordText, 'm');
  longest.message_text.assign(kMaxRecordText, 't');
  longest.lock_picture.assign(kMaxRecordPath, 'p');
  longest.chosen_file.assign(kMaxRecordPath, 'f');
  for (const LockRecord& r : {LockRecord{}, full_record(), longest}) {
    const Bytes bytes = encode(r);
    EXPECT_LE(bytes.size(), kMaxRecordBytes);
    const auto back = decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, r);
  }
}

// Records that encode() would write but no program makes: each field out of
// its range is refused on reading.
struct OutOfRange {
  const char* name;
  std::function<void(LockRecord&)> spoil;
};
void PrintTo(const OutOfRange& c, std::ostream* os) { *os << c.name; }
class OutOfRangeRecord : public testing::TestWithParam<OutOfRange> {};

TEST_P(OutOfRangeRecord, IsRefused) {
  LockRecord r = full_record();
  GetParam().spoil(r);
  EXPECT_FALSE(decode(encode(r)).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OutOfRangeRecord,
    testing::Values(
        OutOfRange{"negative_count", [](LockRecord& r) { r.failed_attempts = -1; }},
        OutOfRange{"negative_countdown", [](LockRecord& r) { r.countdown = -5; }},
        OutOfRange{"no_minutes", [](LockRecord& r) { r.minutes = 0; }},
        OutOfRange{"sixty_minutes", [](LockRecord& r) { r.minutes = 60; }},
        OutOfRange{"window_far_left", [](LockRecord& r) { r.window_left = -kMaxRecordTwips - 1; }},
        OutOfRange{"window_far_down", [](LockRecord& r) { r.window_top = kMaxRecordTwips + 1; }},
        OutOfRange{"no_such_action", [](LockRecord& r) { r.action = static_cast<TimedAction>(3); }},
        OutOfRange{"lock_colour_high_byte", [](LockRecord& r) { r.lock_color = 0x01000000; }},
        OutOfRange{"swatch_high_byte", [](LockRecord& r) { r.swatch = 0xFF000000; }},
        OutOfRange{"chosen_colour_high_byte", [](LockRecord& r) { r.chosen_color = 0x80000000; }},
        OutOfRange{"message_too_long",
                   [](LockRecord& r) { r.wrong_password_message.assign(kMaxRecordText + 1, 'm'); }},
        OutOfRange{"path_too_long",
                   [](LockRecord& r) { r.lock_picture.assign(kMaxRecordPath + 1, 'p'); }},
        OutOfRange{"nul_in_a_text",
                   [](LockRecord& r) { r.message_text = std::string("a\0b", 3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes as another process could leave them.
TEST(LockRecord, RefusesBrokenBytes) {
  const Bytes good = encode(full_record());
  ASSERT_TRUE(decode(good).has_value());

  // Every prefix is refused, the empty one included: a record cut short
  // anywhere, a text's length saying more than there is.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(decode(std::span(good).first(n)).has_value()) << "cut at " << n;

  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  Bytes longer = good;
  longer.push_back(0);
  Bytes huge(kMaxRecordBytes + 1, 0);
  std::copy(good.begin(), good.end(), huge.begin());
  // From the end: the chosen file's length (empty-free record: its text
  // comes last), then its bytes.
  const std::size_t file_length_at = good.size() - 4 - full_record().chosen_file.size();
  const std::vector<std::pair<const char*, Bytes>> broken = {
      {"a byte after the record", longer},
      {"longer than any record", huge},
      {"another magic", changed(0, 'X')},
      {"another version", changed(4, 2)},
      {"a flag that is neither 0 nor 1", changed(6, 2)},
      {"a text's length beyond the limit", changed(file_length_at + 3, 0x7F)},
  };
  for (const auto& [what, bytes] : broken) EXPECT_FALSE(decode(bytes).has_value()) << what;
}

}  // namespace
}  // namespace holdrim::unit
