// Fuzzes the command-line split: any text gives a tail that is the end of
// that text, and an unquoted program name never leaves a blank at its start.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "logic/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string tail = holdrim::command_tail(line);
  if (tail.size() > line.size() || line.substr(line.size() - tail.size()) != tail) std::abort();
  if (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) std::abort();
  return 0;
}
