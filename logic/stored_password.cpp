#include "stored_password.h"

namespace holdrim {

bool StoredPassword::set(Cryptography& crypto, std::span<const std::uint8_t> password) {
  kept_ = false;
  if (!crypto.random(salt_)) return false;
  if (!crypto.pbkdf2(password, salt_, kIterations, key_)) {
    secure_zero(key_.data(), key_.size());
    return false;
  }
  kept_ = true;
  return true;
}

bool StoredPassword::matches(Cryptography& crypto, std::span<const std::uint8_t> typed) const {
  if (!kept_) return false;
  std::array<std::uint8_t, kKeyBytes> key{};
  const bool hashed = crypto.pbkdf2(typed, salt_, kIterations, key);
  const bool same = hashed && same_bytes(key, key_);
  secure_zero(key.data(), key.size());
  return same;
}

}  // namespace holdrim
