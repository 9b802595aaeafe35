#include "command_line.h"

namespace holdrim {

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string command_tail(std::string_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    // A quoted program name has no escapes: it ends at the next quote (or
    // runs to the end when the quote is never closed).
    std::size_t close = line.find('"', 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !blank(line[i])) ++i;
  }
  while (i < line.size() && blank(line[i])) ++i;
  return std::string(line.substr(i));
}

}  // namespace holdrim
