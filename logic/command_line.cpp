#include "logic/command_line.h"

namespace holdrim {

std::string command_tail(std::string_view line) {
  return std::string(line.substr(command_tail_start(line)));
}

}  // namespace holdrim
