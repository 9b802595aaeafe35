// Fuzzes the command-line split: any text gives a start within that text,
// and the tail from there never begins with a blank.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "logic/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::size_t start = holdrim::command_tail_start(line);
  if (start > line.size()) std::abort();
  const std::string_view tail = line.substr(start);
  if (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) std::abort();
  return 0;
}
