#include "logic/secret_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace holdrim {
namespace {

// Secret memory that checks every block it gets back: released once, and
// wiped to the last byte.
struct Recorder {
  // Size of each block still out, by address: a release with another size fails the test.
  static inline std::map<void*, std::size_t> live;
  static inline int allocations = 0;
  static inline int dirty_releases = 0;
  static void* allocate(std::size_t bytes) {
    ++allocations;
    void* p = std::malloc(bytes);
    // Filled with a non-zero byte, so that a byte never written and never wiped counts as dirty on
    // release.
    std::memset(p, 0xAB, bytes);
    live[p] = bytes;
    return p;
  }
  static void release(void* p, std::size_t bytes) {
    EXPECT_EQ(live.at(p), bytes);
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; ++i) dirty_releases += b[i] != 0;
    live.erase(p);
    std::free(p);
  }
};

class SecretMemoryTest : public testing::Test {
 protected:
  void SetUp() override {
    Recorder::live.clear();
    Recorder::allocations = Recorder::dirty_releases = 0;
    set_secret_memory({Recorder::allocate, Recorder::release});
  }
  void TearDown() override { set_secret_memory({}); }
};

TEST_F(SecretMemoryTest, EveryBufferIsWipedBeforeItGoesBackAndMovesCopyNothing) {
  {
    SecretText a(std::string_view("correct horse"));
    EXPECT_EQ(a.view(), "correct horse");
    EXPECT_EQ(a.data()[a.size()], '\0');  // ready for the system's calls
    SecretText b(std::move(a));
    SecretText c;
    c = std::move(b);
    EXPECT_EQ(c.view(), "correct horse");
    EXPECT_TRUE(a.empty());
    c.shorten(7);
    EXPECT_EQ(c.view(), "correct");
    EXPECT_EQ(c.data()[7], '\0');  // what fell off is wiped at once
    EXPECT_EQ(c.data()[8], '\0');
    // Moved onto a text it holds: the old text goes back at once, wiped.
    SecretText held(std::string_view("held before"));
    const std::size_t live = Recorder::live.size();
    held = std::move(c);
    EXPECT_EQ(Recorder::live.size(), live - 1);
    EXPECT_EQ(Recorder::dirty_releases, 0);
    EXPECT_EQ(held.view(), "correct");
    SecretUnits units(std::u16string_view(u"pw"));
    EXPECT_EQ(Recorder::allocations, 3);
  }
  EXPECT_TRUE(Recorder::live.empty());
  EXPECT_EQ(Recorder::dirty_releases, 0);
}

TEST_F(SecretMemoryTest, TheHeapStandsInWhenThePlatformHasNoRoom) {
  set_secret_memory({[](std::size_t) -> void* { return nullptr; }, Recorder::release});
  {
    SecretText a(std::string_view("pw"));
    EXPECT_EQ(a.view(), "pw");
  }
  EXPECT_TRUE(Recorder::live.empty());  // never handed to the platform's release
}

// Bytes read by index that count every read.
struct CountedBytes {
  const std::vector<std::uint8_t>& bytes;
  int& reads;
  std::size_t size() const { return bytes.size(); }
  std::uint8_t operator[](std::size_t i) const {
    ++reads;
    return bytes[i];
  }
};

std::vector<std::uint8_t> key_bytes(std::size_t n = 32) {
  std::vector<std::uint8_t> key(n);
  for (std::size_t i = 0; i < n; ++i) key[i] = static_cast<std::uint8_t>(0x5A + 7 * i);
  return key;
}
std::vector<std::uint8_t> flipped(std::initializer_list<std::size_t> at) {
  auto key = key_bytes();
  for (std::size_t i : at) key[i] ^= 0x01;
  return key;
}

struct BytesCase {
  const char* name;
  std::vector<std::uint8_t> a, b;
  bool same;
};
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class SameBytes : public testing::TestWithParam<BytesCase> {};

// Two keys are the same only with the same length and every byte the same;
// and every byte of both is read wherever they differ, so that the time
// taken tells nothing of where.
TEST_P(SameBytes, DecidesOnEveryByteAndReadsThemAll) {
  const auto& c = GetParam();
  EXPECT_EQ(same_bytes(c.a, c.b), c.same);
  EXPECT_EQ(same_bytes(c.b, c.a), c.same);
  int reads = 0;
  EXPECT_EQ(same_bytes_of(CountedBytes{c.a, reads}, CountedBytes{c.b, reads}), c.same);
  if (c.a.size() == c.b.size()) {
    EXPECT_EQ(reads, static_cast<int>(2 * c.a.size()));
  }
}
INSTANTIATE_TEST_SUITE_P(
    Keys, SameBytes,
    testing::Values(BytesCase{"same", key_bytes(), key_bytes(), true},
                    BytesCase{"first_byte", key_bytes(), flipped({0}), false},
                    BytesCase{"middle_byte", key_bytes(), flipped({16}), false},
                    BytesCase{"last_byte", key_bytes(), flipped({31}), false},
                    BytesCase{"first_and_last", key_bytes(), flipped({0, 31}), false},
                    BytesCase{"a_byte_shorter", key_bytes(), key_bytes(31), false},
                    BytesCase{"a_byte_longer", key_bytes(), key_bytes(33), false},
                    BytesCase{"empty_and_a_key", {}, key_bytes(), false},
                    BytesCase{"both_empty", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim
