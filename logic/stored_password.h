// The password as the program keeps it: a random salt and the slow hash of
// the password with it, never the text itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "logic/ui.h"

namespace holdrim {

class StoredPassword {
 public:
  // PBKDF2-HMAC-SHA256 rounds: about 50 to 100 ms for one check on a current
  // PC, which also makes each guess cost that much.
  static constexpr std::uint64_t kIterations = 300'000;
  static constexpr std::size_t kSaltBytes = 16;
  static constexpr std::size_t kKeyBytes = 32;

  // No password kept: nothing matches.
  bool empty() const { return !kept_; }
  // Keeps the hash of `password` (the UTF-8 bytes, exactly) with a fresh
  // salt, replacing the one kept before. false: the system's cryptography
  // failed, and the one kept before (or none) stays.
  bool set(Cryptography& crypto, std::span<const std::uint8_t> password);
  // true when `typed` is exactly the kept password: the same bytes, case and
  // every character counting. The hashes are compared in constant time.
  bool matches(Cryptography& crypto, std::span<const std::uint8_t> typed) const;

  // What is kept, for a program started again to take up: no text in it.
  struct Kept {
    std::array<std::uint8_t, kSaltBytes> salt{};
    std::array<std::uint8_t, kKeyBytes> key{};
    friend bool operator==(const Kept&, const Kept&) = default;
  };
  std::optional<Kept> kept() const;
  void restore(const Kept& kept);

 private:
  bool kept_ = false;
  std::array<std::uint8_t, kSaltBytes> salt_{};
  std::array<std::uint8_t, kKeyBytes> key_{};
};

}  // namespace holdrim
