/*
 * Checks the conversion between UTF-16 and UTF-8, above all for text that is not well formed. An
 * unpaired surrogate gets a three-byte form of its own and comes back unchanged, so that different
 * units never share their bytes in these cases. Malformed bytes become U+FFFD instead, which loses
 * what they were; their suite therefore runs from bytes to units only, while the other runs both
 * ways.
 */
#include "logic/wide_text.h"

#include <gtest/gtest.h>

namespace holdrim {
namespace {

struct UnitsCase {
  // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
  // digits and underscores.
  const char* name;
  std::u16string units;
  std::string bytes;
};
void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.name; }

class WideText : public testing::TestWithParam<UnitsCase> {};

TEST_P(WideText, ConvertsToTheExpectedBytesAndBackUnitForUnit) {
  EXPECT_EQ(utf8_from_utf16(GetParam().units), GetParam().bytes);
  EXPECT_EQ(utf16_from_utf8(GetParam().bytes), GetParam().units);
  // A secret's conversion gives the same bytes.
  EXPECT_EQ(utf8_secret(GetParam().units).view(), GetParam().bytes);
}

// A lone 0xD800 is encoded like any other three-byte value: its bits 1101 100000 000000 give ED A0
// 80. Some byte strings are split in two because a hex escape takes in every hex digit after it,
// so a following "e" or "a" would become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, WideText,
    testing::Values(
        UnitsCase{"empty", u"", ""}, UnitsCase{"ascii", u"Pass word", "Pass word"},
        UnitsCase{"two_and_three_bytes", u"gr\u00FC\u00DFe \u20AC",
                  "gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC"},
        UnitsCase{"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        // Each side of each change of length, and the last character.
        UnitsCase{"one_byte_to_two", u"\u007F\u0080", "\x7F\xC2\x80"},
        UnitsCase{"two_bytes_to_three", u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        UnitsCase{"three_bytes_to_four", u"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
        UnitsCase{"last_character", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        UnitsCase{"replacement_character", u"pw\uFFFD", "pw\xEF\xBF\xBD"},
        UnitsCase{"lone_high", std::u16string(u"pw") + char16_t(0xD800), "pw\xED\xA0\x80"},
        UnitsCase{"lone_low", std::u16string(1, char16_t(0xDC00)) + u"x", "\xED\xB0\x80x"},
        UnitsCase{"low_before_high", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                  "\xED\xB0\x80\xED\xA0\x80"},
        UnitsCase{"high_before_a_letter", std::u16string{char16_t(0xDBFF), u'a'},
                  "\xED\xAF\xBF"
                  "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the system's conversion makes equal stays apart here.
TEST(WideTextApart, UnpairedSurrogatesAndTheReplacementCharacterAreDifferentTexts) {
  const std::u16string texts[] = {std::u16string(u"pw") + char16_t(0xD800),
                                  std::u16string(u"pw") + char16_t(0xDBFF),
                                  std::u16string(u"pw") + char16_t(0xDC00), u"pw\uFFFD", u"pw"};
  // The pairs include each text with itself, so equal bytes are required for equal texts as well
  // as ruled out for different ones.
  for (const auto& a : texts)
    for (const auto& b : texts) EXPECT_EQ(utf8_from_utf16(a) == utf8_from_utf16(b), a == b);
}

struct BrokenCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenBytes : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBytes, BecomeOneReplacementEachAndTheRestIsReadOn) {
  EXPECT_EQ(utf16_from_utf8(GetParam().bytes), GetParam().units);
}

// The count of U+FFFD shows where reading resumes: after a bad byte, at the very next one. E2 82
// at the end gives two, and F4 90 80 80 gives four, while a letter after a cut-off lead byte is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Bytes, BrokenBytes,
    testing::Values(BrokenCase{"stray_continuation",
                               "a\x80"
                               "b",
                               u"a\uFFFDb"},
                    BrokenCase{"cut_off_at_the_end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
                    BrokenCase{"cut_off_by_a_letter",
                               "\xE2"
                               "a",
                               u"\uFFFDa"},
                    BrokenCase{"overlong_slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    BrokenCase{"overlong_three_bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                    BrokenCase{"beyond_the_last_character", "\xF4\x90\x80\x80",
                               u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    BrokenCase{"not_a_lead_byte", "\xFF", u"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim
