#include "tests/e2e/driver/serve.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/driver/commands.h"
#include "tests/e2e/driver/json.h"

namespace hr2drive {

namespace {

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      // Escapes are undone while splitting, so an escaped tab lands inside its field and only a
      // raw one starts a new field. An unknown escape gives the character itself.
      char e = line[++i];
      fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

bool answer(const Args& args) {
  Json j;
  bool ok = true;
  try {
    j.begin_object().member("ok", true);
    run_command(args, j);
    j.end_object();
  } catch (const Failure& f) {
    ok = false;
    // Starts afresh, as the command may have left a half-written object in j.
    j = Json();
    j.begin_object().member("ok", false).member("error", f.message).end_object();
  }
  std::string line = j.str() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return ok;
}

int serve() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> fields = split_fields(line);
    // There is at least one field even for an empty line, which gets no answer.
    if (fields[0].empty()) continue;
    if (fields[0] == "quit") {
      std::fputs("{\"ok\":true}\n", stdout);
      std::fflush(stdout);
      break;
    }
    answer(fields);
  }
  return 0;
}

}  // namespace hr2drive
