// The program-wide values shared by the handlers. One lives for the whole run,
// in memory only.
#pragma once

#include <cstdint>
#include <string>

#include "logic/stored_password.h"
#include "logic/texts.h"

namespace holdrim {

struct AppState {
  StoredPassword password;  // its salted hash only
  std::string wrongPasswordMessage{text::kInitialWrongPasswordMessage};
  std::int16_t countdown = 0;  // seconds; 0: no timed action armed
  std::int16_t failedAttempts = 0;
};

}  // namespace holdrim
