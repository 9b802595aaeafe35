#include "logic/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace holdrim {
namespace {

struct TailCase {
  const char* name;
  const char* line;
  const char* tail;
  const char* kept;  // what is left once the tail is gone
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class CommandTail : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTail, SplitsAtTheProgramNameAndTheBlanksAfterIt) {
  const std::string_view line = GetParam().line;
  EXPECT_EQ(line.substr(command_tail_start(line)), GetParam().tail);
  EXPECT_EQ(line.substr(0, command_name_end(line)), GetParam().kept);
  // The program splits its wide command line: the same split, unit by unit.
  const std::wstring wide(line.begin(), line.end());
  const std::string_view tail = GetParam().tail;
  EXPECT_EQ(wide.substr(command_tail_start(std::wstring_view(wide))),
            std::wstring(tail.begin(), tail.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTail,
    testing::Values(
        TailCase{"quoted_path_with_spaces", R"("C:\Program Files\Holdrim2\holdrim2.exe" my secret)",
                 "my secret", R"("C:\Program Files\Holdrim2\holdrim2.exe")"},
        TailCase{"unquoted", R"(C:\holdrim2.exe secret)", "secret", R"(C:\holdrim2.exe)"},
        TailCase{"bare_name", "holdrim2 secret", "secret", "holdrim2"},
        TailCase{"no_arguments", "holdrim2.exe", "", "holdrim2.exe"},
        TailCase{"quoted_no_arguments", R"("C:\a b\holdrim2.exe")", "", R"("C:\a b\holdrim2.exe")"},
        TailCase{"only_blanks_after_name", "holdrim2.exe   \t ", "", "holdrim2.exe"},
        TailCase{"trailing_spaces_kept", "holdrim2.exe secret  ", "secret  ", "holdrim2.exe"},
        TailCase{"inner_spaces_kept", "holdrim2.exe  a  b", "a  b", "holdrim2.exe"},
        TailCase{"tabs_skipped_after_name", "holdrim2.exe\t\t x\ty", "x\ty", "holdrim2.exe"},
        TailCase{"tab_ends_unquoted_name", "holdrim2.exe\tx", "x", "holdrim2.exe"},
        TailCase{"non_ascii_utf8",
                 "holdrim2.exe gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC",
                 "gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC",
                 "holdrim2.exe"},
        TailCase{"quoted_argument_kept_quoted", R"(prog "my secret")", R"("my secret")", "prog"},
        TailCase{"text_right_after_closing_quote", R"("prog"secret)", "secret", R"("prog")"},
        TailCase{"unclosed_quote_is_all_name", R"("C:\a b\prog.exe secret)", "",
                 R"("C:\a b\prog.exe secret)"},
        TailCase{"empty_line", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim
