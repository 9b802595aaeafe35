/*
 * Feeds picture files, whole, damaged, joined or cut short, to check_picture and compares what it
 * reports with what is known about each file. The good fixtures come with a list of sizes, the
 * broken ones with a table that says whether the checks refuse them. Other tests build their input
 * in memory from a good fixture: a GIF with its frame doubled, a bitmap split into bands by
 * bitmap_band, and prefixes of each good file. The size budget is tested by itself, with numbers
 * alone.
 */
#include "logic/picture_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace holdrim {
namespace {

namespace fs = std::filesystem;

// The build must define the macro as the path of the folder that holds "good" and "broken".
const fs::path kPictures = HOLDRIM2_PICTURE_FIXTURES;

// A file that cannot be opened gives an empty vector and no error, so a missing fixture shows up
// as a failed expectation in the caller. Binary mode keeps line-end bytes as they are on Windows.
std::vector<std::uint8_t> read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<CheckedPicture> check(const std::vector<std::uint8_t>& bytes) {
  return check_picture(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

// The expected kind comes from the extension alone, matched exactly. Other endings count as
// bitmaps, so a JPEG fixture has to be named .jpg, not .jpeg.
PictureFormat format_of(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  if (ext == ".png") return PictureFormat::png;
  if (ext == ".gif") return PictureFormat::gif;
  if (ext == ".jpg") return PictureFormat::jpeg;
  return PictureFormat::bitmap;
}

TEST(PictureCheck, EveryGoodFixturePassesWithItsSizeAndKind) {
  std::ifstream list(kPictures / "good" / "expected.txt");
  std::string line;
  int count = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Lines without a name and two numbers, such as blank ones, are skipped and not counted.
    if (!(fields >> name >> width >> height)) continue;
    SCOPED_TRACE(name);
    ++count;
    const auto bytes = read(kPictures / "good" / name);
    const auto checked = check(bytes);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->format, format_of(name));
    EXPECT_EQ(checked->width, width);
    EXPECT_EQ(checked->height, height);
    // A one-frame GIF is given whole: its first frame ends at its trailer.
    EXPECT_EQ(checked->decoder_bytes, bytes.size());
  }
  // If the list cannot be opened the loop runs zero times, and without this the test would pass
  // having checked nothing.
  EXPECT_GT(count, 0) << "no expected.txt under " << kPictures;
}

// Each broken fixture, and whether the checks refuse it or only the decoder
// can (its damage lies in compressed data the checks do not decode).
const std::map<std::string, bool> kRefusedByChecks = {
    {"bad_crc.png", true},
    {"bad_ihdr.png", true},
    {"empty.bmp", true},
    {"gif_bad_code.gif", true},
    {"gif_frame_outside_screen.gif", true},
    {"gif_huge_frame.gif", true},
    {"gif_later_frame_over_budget.gif", true},
    {"gif_no_trailer.gif", true},
    {"gif_short_data.gif", true},
    {"half_pixels.bmp", true},
    {"header_only.bmp", true},
    {"huge.bmp", true},
    {"huge.png", true},
    {"negative_width.bmp", true},
    {"over_budget.bmp", true},
    {"over_budget.png", true},
    {"over_budget_16bit.png", true},
    {"random.png", true},
    {"rle8_truncated.bmp", false},
    {"tables_first_over_budget.jpg", true},
    {"text.bmp", true},
    {"truncated.gif", true},
    {"truncated.jpg", false},
    {"truncated.png", false},
    {"zero_width.bmp", true},
};

// Folder and table must match both ways: a file missing from the table stops the test at once, and
// a table entry without a file makes the final count differ.
TEST(PictureCheck, BrokenFixturesAreRefusedUnlessOnlyTheirCompressedDataIsDamaged) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(kPictures / "broken")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++count;
    const auto found = kRefusedByChecks.find(name);
    ASSERT_NE(found, kRefusedByChecks.end()) << "a broken fixture this test does not know";
    EXPECT_EQ(!check(read(entry.path())).has_value(), found->second);
  }
  EXPECT_EQ(count, static_cast<int>(kRefusedByChecks.size()));
}

TEST(PictureCheck, GifDecoderIsGivenOnlyTheFirstFrame) {
  // quads.gif with its frame twice: header and colours, frame, frame, trailer.
  const auto one = read(kPictures / "good" / "quads.gif");
  // Guards the index below: the frame starts at byte 25, so the file must reach beyond it.
  ASSERT_GT(one.size(), 26u);
  // A GIF starts with a 6-byte signature and a 7-byte screen descriptor; four colours of three
  // bytes follow, so the frame is at 13 + 12 = 25.
  const std::size_t frame_at = 13 + 3 * 4;  // after the global table of four colours
  ASSERT_EQ(one[frame_at], 0x2C);
  // The trailer is the last byte. It is left off here and comes back at the end of the second
  // copy, which runs from the frame to the end of the file.
  std::vector<std::uint8_t> two(one.begin(), one.end() - 1);
  two.insert(two.end(), one.begin() + frame_at, one.end());
  const auto checked = check(two);
  ASSERT_TRUE(checked.has_value());
  EXPECT_EQ(checked->width, 21u);
  // The decoder's copy ends where the second frame began, its first byte
  // turned into the trailer: exactly the one-frame file.
  EXPECT_EQ(checked->decoder_bytes, one.size());
  // check() takes the bytes as const, so the input still has the second frame's first byte at this
  // place; only the decoder's copy gets the trailer.
  EXPECT_EQ(two[checked->decoder_bytes - 1], 0x2C);
}

TEST(PictureCheck, GifFrameSizesAreWalkedEvenWhenNotDecoded) {
  // A frame beyond the first is never decoded, yet its size must be sound.
  const auto one = read(kPictures / "good" / "quads.gif");
  const std::size_t frame_at = 13 + 3 * 4;
  std::vector<std::uint8_t> two(one.begin(), one.end() - 1);
  two.insert(two.end(), one.begin() + frame_at, one.end());
  // The second frame begins where the trailer of the single-frame file was.
  const std::size_t second = one.size() - 1;
  // The doubled file has to pass unchanged, so that the refusals below can come only from the
  // altered width.
  ASSERT_TRUE(check(two).has_value());
  // In a frame descriptor one separator byte and two 2-byte offsets come before the width, so its
  // low byte is at 5.
  two[second + 5] = 22;  // width 22 on a screen 21 wide
  EXPECT_FALSE(check(two).has_value());
  two[second + 5] = 0;  // width 0
  EXPECT_FALSE(check(two).has_value());
}

// Each band of rows, made in the file's order, is a bitmap of its own that
// passes the checks with the band's height and holds exactly those rows.
TEST(PictureCheck, UncompressedBitmapSplitsIntoBandsOfRows) {
  for (const char* name : {"bmp24.bmp", "bmp24_topdown.bmp", "bmp24_core.bmp", "bmp8.bmp",
                           "bmp32_bf.bmp", "bmp1.bmp"}) {
    SCOPED_TRACE(name);
    const auto original = read(kPictures / "good" / name);
    // bitmap_band writes the band's headers into this buffer, over rows that earlier bands have
    // already used, so the rows are compared with the untouched original. That is also why the
    // bands must be made in ascending order.
    auto bytes = original;
    const auto checked = check(bytes);
    ASSERT_TRUE(checked.has_value());
    ASSERT_NE(checked->stride, 0u);
    // The fewest rows that take up at least as many bytes as the headers, rounded up. With
    // pixels_at 54 and a stride of 12 it is 65 / 12 = 5 rows, 60 bytes, so the second band's
    // headers fit behind the file's own.
    const std::uint32_t band =
        static_cast<std::uint32_t>((checked->pixels_at + checked->stride - 1) / checked->stride);
    for (std::uint32_t first = 0; first < checked->height; first += band) {
      // The last band takes whatever rows are left when the height is no multiple of the band.
      const std::uint32_t rows = std::min(band, checked->height - first);
      const auto part = bitmap_band(bytes, *checked, first, rows);
      ASSERT_TRUE(part.has_value()) << first;
      const std::vector<std::uint8_t> alone(bytes.begin() + part->start,
                                            bytes.begin() + part->start + part->size);
      const auto band_checked = check(alone);
      ASSERT_TRUE(band_checked.has_value()) << first;
      EXPECT_EQ(band_checked->width, checked->width);
      EXPECT_EQ(band_checked->height, rows);
      EXPECT_EQ(band_checked->top_down, checked->top_down);
      const std::size_t rows_at = checked->pixels_at + first * checked->stride;
      EXPECT_TRUE(
          std::equal(alone.begin() + checked->pixels_at, alone.end(), original.begin() + rows_at))
          << first;
    }
  }
}

TEST(PictureCheck, BitmapBandRefusesBandsItCannotMake) {
  auto bytes = read(kPictures / "good" / "bmp24.bmp");
  const auto checked = check(bytes);
  ASSERT_TRUE(checked.has_value());
  // Refused in turn: no rows, more rows than the picture has, and a start just past the last row.
  EXPECT_FALSE(bitmap_band(bytes, *checked, 0, 0));
  EXPECT_FALSE(bitmap_band(bytes, *checked, 0, checked->height + 1));
  EXPECT_FALSE(bitmap_band(bytes, *checked, checked->height, 1));
  // Too close to the start: its headers would overwrite the file's own.
  auto one_bit = read(kPictures / "good" / "bmp1.bmp");
  const auto narrow = check(one_bit);
  ASSERT_TRUE(narrow.has_value());
  // The case depends on this: headers for row 1 would start one stride into the file, which is
  // still inside its own headers.
  ASSERT_LT(narrow->stride, narrow->pixels_at);
  EXPECT_FALSE(bitmap_band(one_bit, *narrow, 1, 1));
  auto png = read(kPictures / "good" / "rgb.png");
  EXPECT_FALSE(bitmap_band(png, *check(png), 0, 1));
}

struct BudgetCase {
  const char* name;
  // The sides are 64-bit so that the table can hold values whose product overflows.
  std::uint64_t width;
  std::uint64_t height;
  bool within;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class PictureBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(PictureBudget, SidesAndPixelsAreLimited) {
  EXPECT_EQ(picture_size_within_budget(GetParam().width, GetParam().height), GetParam().within);
}

// 8193 x 8192 is 8192 pixels over the limit, while 32767 x 2048 is 2048 under it. 32768 x 1 has
// few pixels and still fails, so each side has its own limit. In huge_both the product is 2^64,
// which wraps to 0 in 64 bits and would pass a test of the product alone.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureBudget,
                         testing::Values(BudgetCase{"one_pixel", 1, 1, true},
                                         BudgetCase{"largest_square", 8192, 8192, true},
                                         BudgetCase{"one_column_over", 8193, 8192, false},
                                         BudgetCase{"widest_within_pixels", 32767, 2048, true},
                                         BudgetCase{"side_over", 32768, 1, false},
                                         BudgetCase{"zero_width", 0, 10, false},
                                         BudgetCase{"zero_height", 10, 0, false},
                                         BudgetCase{"huge_both", 1ull << 32, 1ull << 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCheck, BudgetIsFourBytesAPixelOrWhatTheDecoderKeeps) {
  EXPECT_EQ(kMaxPictureDecodedBytes, kMaxPicturePixels * 4);
  EXPECT_EQ(kMaxPicturePixels, 8192ull * 8192);
  EXPECT_TRUE(picture_size_within_budget(8192, 8192, 1));
  // The third argument is the bytes kept for a pixel, against a limit of 268435456. 6688 x 6688 x
  // 6 is 268376064 and fits; one more on each side gives 268456326 and does not.
  EXPECT_TRUE(picture_size_within_budget(6688, 6688, 6));  // 16-bit RGB
  EXPECT_FALSE(picture_size_within_budget(6689, 6689, 6));
  EXPECT_FALSE(picture_size_within_budget(8192, 8192, 8));
}

// Every prefix of every good fixture is checked without reading past its end
// (the sanitizer build sees any stray read), and an uncompressed bitmap or a
// GIF cut short is refused.
TEST(PictureCheck, CutShortFixturesAreCheckedWithinTheirBytes) {
  for (const auto& entry : fs::directory_iterator(kPictures / "good")) {
    const std::string name = entry.path().filename().string();
    if (name == "expected.txt") continue;
    SCOPED_TRACE(name);
    const auto whole = read(entry.path());
    // A cut PNG, JPEG or run-length bitmap may still pass, because the loss can lie in compressed
    // data that the checks do not decode.
    const bool must_refuse =
        name.ends_with(".gif") || (name.ends_with(".bmp") && name.find("rle") == std::string::npos);
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // Each prefix gets a vector of its own, so a read past n leaves the vector's contents; a
      // shorter view of the whole file would hide it. The copying grows with the square of the
      // file size, which favours small fixtures.
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + n);
      const auto checked = check(cut);
      if (must_refuse) {
        EXPECT_FALSE(checked.has_value()) << n << " bytes";
      }
      if (checked) {
        // Whatever passes must not promise the decoder more bytes than the prefix holds.
        EXPECT_LE(checked->decoder_bytes, n);
      }
    }
  }
}

}  // namespace
}  // namespace holdrim
