#include "logic/stored_password.h"

namespace holdrim {

bool StoredPassword::set(Cryptography& crypto, std::span<const std::uint8_t> password) {
  // Made aside and kept only once whole: a failure leaves the password kept
  // before, so that Lock never locks behind a hash that no text matches.
  std::array<std::uint8_t, kSaltBytes> salt{};
  std::array<std::uint8_t, kKeyBytes> key{};
  if (!crypto.random(salt) || !crypto.pbkdf2(password, salt, kIterations, key)) {
    secure_zero(key.data(), key.size());
    return false;
  }
  salt_ = salt;
  key_ = key;
  secure_zero(key.data(), key.size());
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

std::optional<StoredPassword::Kept> StoredPassword::kept() const {
  if (!kept_) return std::nullopt;
  return Kept{salt_, key_};
}

void StoredPassword::restore(const Kept& kept) {
  salt_ = kept.salt;
  key_ = kept.key;
  kept_ = true;
}

}  // namespace holdrim
