// The argument text of a Windows command line.
#pragma once

#include <cstddef>
#include <string_view>

namespace holdrim {

// Where the argument text starts in a whole command line (GetCommandLineW's,
// in any of its forms: UTF-16, ANSI or UTF-8): after the program-name token
// and the spaces and tabs after it. Everything from there is kept exactly as
// typed, trailing spaces and quotes included, because the whole tail is the
// password. The program-name token follows the
// Windows rule for argv[0]: from a leading double quote up to and including
// the next one (or to the end when it is never closed; a quoted name has no
// escapes), otherwise up to the first space or tab.
template <typename Char>
constexpr bool command_blank(Char c) {
  return c == Char(' ') || c == Char('\t');
}

template <typename Char>
std::size_t command_tail_start(std::basic_string_view<Char> line) {
  auto blank = command_blank<Char>;
  std::size_t i = 0;
  if (!line.empty() && line[0] == Char('"')) {
    const std::size_t close = line.find(Char('"'), 1);
    i = close == std::basic_string_view<Char>::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !blank(line[i])) ++i;
  }
  while (i < line.size() && blank(line[i])) ++i;
  return i;
}

// Where the program-name token ends: what is left of the line once the
// argument text and the blanks before it are gone, which tells nothing of
// them.
template <typename Char>
std::size_t command_name_end(std::basic_string_view<Char> line) {
  std::size_t end = command_tail_start(line);
  while (end > 0 && command_blank(line[end - 1])) --end;
  return end;
}

}  // namespace holdrim
