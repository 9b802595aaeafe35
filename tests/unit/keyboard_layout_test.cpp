// The keyboard layout's name on the prompt, and the order Win+Space goes in.
#include "logic/keyboard_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace holdrim::unit {
namespace {

struct NameCase {
  LayoutId layout;
  const char* short_name;
  const char* full_name;
};

TEST(LayoutName, FromTheLayoutsLanguage) {
  const NameCase cases[] = {
      // The language's default layout: the high word repeats the low one.
      {0x04090409, "EN", "English (United States)"},
      {0x08090809, "EN", "English (United Kingdom)"},
      {0x04070407, "DE", "German (Germany)"},
      {0x08070807, "DE", "German (Switzerland)"},
      {0x040C040C, "FR", "French (France)"},
      {0x080C080C, "FR", "French (Belgium)"},
      {0x04190419, "RU", "Russian (Russia)"},
      {0x04110411, "JA", "Japanese"},
      // Another layout for the language (US-Dvorak, US-International): named
      // by the language, whatever the high word says.
      {0xF0020409, "EN", "English (United States)"},
      {0x00020409, "EN", "English (United States)"},
      // A country the table does not name: the language alone.
      {0x14070407, "DE", "German (Germany)"},
      {0x1C091C09, "EN", "English"},
      {0x140C140C, "FR", "French"},
      // Where the letters are the country's, not the language's.
      {0x04140414, "NB", "Norwegian Bokm\xC3\xA5l (Norway)"},
      {0x08140814, "NN", "Norwegian Nynorsk (Norway)"},
      {0x081A081A, "SR", "Serbian (Latin)"},
      {0x041A041A, "HR", "Croatian (Croatia)"},
      // No language the table knows, neutral, or none at all: its LANGID.
      {0x04620462, "0462", "Keyboard layout 0462"},
      {0x00000000, "0000", "Keyboard layout 0000"},
      {0xFFFFFFFF, "FFFF", "Keyboard layout FFFF"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(layout_name(c.layout), (LayoutName{c.short_name, c.full_name}))
        << std::hex << c.layout;
  }
}

TEST(NextLayout, RoundTheListBothWays) {
  const std::vector<LayoutId> three = {0x04090409, 0x04070407, 0x040C040C};
  EXPECT_EQ(next_layout(three, 0x04090409, true), 0x04070407u);
  EXPECT_EQ(next_layout(three, 0x040C040C, true), 0x04090409u);
  EXPECT_EQ(next_layout(three, 0x04090409, false), 0x040C040Cu);
  EXPECT_EQ(next_layout(three, 0x04070407, false), 0x04090409u);
  // A layout the list does not hold (removed meanwhile): the first.
  EXPECT_EQ(next_layout(three, 0x04190419, true), 0x04090409u);
  EXPECT_EQ(next_layout(three, 0x04190419, false), 0x04090409u);
  // One layout, or none: no switch.
  const std::vector<LayoutId> one = {0x04090409};
  EXPECT_EQ(next_layout(one, 0x04090409, true), 0x04090409u);
  EXPECT_EQ(next_layout({}, 0x04070407, true), 0x04070407u);
}

}  // namespace
}  // namespace holdrim::unit
