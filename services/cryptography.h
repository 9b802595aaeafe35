// The system's cryptography (CNG, bcrypt.dll) for the password's hash.
// bcrypt.dll is loaded from the system directory for each call and unloaded
// after it: nothing of it is resident between hashes, and nothing at start.
#pragma once

#include "logic/ui.h"

namespace holdrim::win {

class WinCryptography final : public Cryptography {
 public:
  // hmac_only: PBKDF2 computed over CNG's HMAC even where the system derives
  // it in one call, as on Windows Vista, which lacks that call: for the
  // checks of that route.
  explicit WinCryptography(bool hmac_only = false) : hmac_only_(hmac_only) {}

  bool random(std::span<std::uint8_t> out) override;
  bool pbkdf2(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
              std::uint64_t iterations, std::span<std::uint8_t> key) override;

 private:
  bool hmac_only_;
};

}  // namespace holdrim::win
