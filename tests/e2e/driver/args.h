// The arguments of a driver command, and its failure.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace hr2drive {

using Args = std::vector<std::string>;

// What a command throws when it cannot do what was asked; the answer then
// carries "ok": false and the message as "error".
struct Failure {
  std::string message;
};

[[noreturn]] inline void fail(std::string message) { throw Failure{std::move(message)}; }

inline int int_arg(const Args& args, size_t i, int fallback) {
  return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
}

inline const std::string& arg(const Args& args, size_t i) {
  if (i >= args.size()) fail("missing argument " + std::to_string(i));
  return args[i];
}

// A number as C writes it: 123 or 0x7B.
inline unsigned long long number_arg(const Args& args, size_t i) {
  const std::string& text = arg(args, i);
  char* end = nullptr;
  unsigned long long n = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || *end) fail("not a number: " + text);
  return n;
}

}  // namespace hr2drive
