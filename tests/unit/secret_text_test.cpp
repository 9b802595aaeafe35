/*
 * Checks that secret buffers are wiped before release, that a move hands the buffer on, and that
 * byte comparison needs equal length and content. The fixture routes secret memory through a
 * recorder whose records are static, since its functions are handed over without an object, so
 * they are reset before each test. The secrets live in inner blocks, so that their destructors
 * have run before the closing checks read the records.
 */
#include "logic/secret_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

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
    SecretUnits units(std::u16string_view(u"pw"));
    // One for a and one for units: the moves and the shortening allocate nothing.
    EXPECT_EQ(Recorder::allocations, 2);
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

TEST(SameBytes, IsTrueOnlyForTheSameLengthAndBytes) {
  const std::uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 3}, c[] = {1, 2, 4}, d[] = {1, 2};
  EXPECT_TRUE(same_bytes(a, b));
  EXPECT_FALSE(same_bytes(a, c));
  EXPECT_FALSE(same_bytes(a, d));
  EXPECT_TRUE(same_bytes({}, {}));
}

}  // namespace
}  // namespace holdrim
