// The system's cryptography (CNG, bcrypt.dll) for the password's hash.
// bcrypt.dll is loaded from the system directory when the first password is
// set, not at start.
#pragma once

#include "logic/ui.h"

namespace holdrim::win {

class WinCryptography final : public Cryptography {
 public:
  bool random(std::span<std::uint8_t> out) override;
  bool pbkdf2(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
              std::uint64_t iterations, std::span<std::uint8_t> key) override;
};

}  // namespace holdrim::win
