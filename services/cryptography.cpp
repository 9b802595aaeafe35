#include "services/cryptography.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

constexpr const wchar_t* kBcrypt = L"bcrypt.dll";

bool ok(NTSTATUS status) { return status >= 0; }

template <typename Function>
Function bcrypt(const char* name) {
  return system_function<Function>(kBcrypt, name);
}

// An algorithm provider, opened once and kept for the run.
BCRYPT_ALG_HANDLE provider(const wchar_t* algorithm, ULONG flags) {
  static const auto open =
      bcrypt<decltype(&BCryptOpenAlgorithmProvider)>("BCryptOpenAlgorithmProvider");
  BCRYPT_ALG_HANDLE handle = nullptr;
  if (!open || !ok(open(&handle, algorithm, nullptr, flags))) return nullptr;
  return handle;
}

BCRYPT_ALG_HANDLE hmac_sha256() {
  static const BCRYPT_ALG_HANDLE handle =
      provider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  return handle;
}

// PBKDF2 (RFC 8018) over the provider's HMAC, one HMAC object at a time, for
// systems whose CNG has no BCryptDeriveKeyPBKDF2 (Windows Vista). The hash
// objects live in a buffer of ours, wiped after each use: they hold the
// password's keyed state.
bool pbkdf2_by_hmac(BCRYPT_ALG_HANDLE alg, std::span<const std::uint8_t> password,
                    std::span<const std::uint8_t> salt, std::uint64_t iterations,
                    std::span<std::uint8_t> key) {
  static const auto get_property = bcrypt<decltype(&BCryptGetProperty)>("BCryptGetProperty");
  static const auto create = bcrypt<decltype(&BCryptCreateHash)>("BCryptCreateHash");
  static const auto hash_data = bcrypt<decltype(&BCryptHashData)>("BCryptHashData");
  static const auto finish = bcrypt<decltype(&BCryptFinishHash)>("BCryptFinishHash");
  static const auto destroy = bcrypt<decltype(&BCryptDestroyHash)>("BCryptDestroyHash");
  if (!get_property || !create || !hash_data || !finish || !destroy) return false;
  DWORD object_size = 0;
  ULONG got = 0;
  if (!ok(get_property(alg, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&object_size),
                       sizeof object_size, &got, 0)))
    return false;
  std::vector<UCHAR> object(object_size);
  constexpr ULONG kDigest = 32;
  UCHAR u[kDigest];
  UCHAR t[kDigest];
  // HMAC(password, first || second) into u.
  auto hmac = [&](const UCHAR* first, ULONG first_size, const UCHAR* second, ULONG second_size) {
    BCRYPT_HASH_HANDLE h = nullptr;
    bool done = ok(create(alg, &h, object.data(), object_size, const_cast<PUCHAR>(password.data()),
                          static_cast<ULONG>(password.size()), 0));
    done = done && ok(hash_data(h, const_cast<PUCHAR>(first), first_size, 0));
    done =
        done && (second_size == 0 || ok(hash_data(h, const_cast<PUCHAR>(second), second_size, 0)));
    done = done && ok(finish(h, u, kDigest, 0));
    if (h) destroy(h);
    SecureZeroMemory(object.data(), object.size());
    return done;
  };
  bool done = true;
  for (std::size_t at = 0, block = 1; done && at < key.size(); at += kDigest, ++block) {
    const UCHAR index[4] = {static_cast<UCHAR>(block >> 24), static_cast<UCHAR>(block >> 16),
                            static_cast<UCHAR>(block >> 8), static_cast<UCHAR>(block)};
    done = hmac(salt.data(), static_cast<ULONG>(salt.size()), index, 4);
    std::copy(u, u + kDigest, t);
    for (std::uint64_t i = 1; done && i < iterations; ++i) {
      done = hmac(u, kDigest, nullptr, 0);
      for (ULONG k = 0; k < kDigest; ++k) t[k] ^= u[k];
    }
    for (std::size_t k = 0; k < kDigest && at + k < key.size(); ++k) key[at + k] = t[k];
  }
  SecureZeroMemory(u, sizeof u);
  SecureZeroMemory(t, sizeof t);
  return done;
}

}  // namespace

bool WinCryptography::random(std::span<std::uint8_t> out) {
  static const auto gen = bcrypt<decltype(&BCryptGenRandom)>("BCryptGenRandom");
  static const BCRYPT_ALG_HANDLE rng = provider(BCRYPT_RNG_ALGORITHM, 0);
  return gen && rng && ok(gen(rng, out.data(), static_cast<ULONG>(out.size()), 0));
}

bool WinCryptography::pbkdf2(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, std::uint64_t iterations,
                             std::span<std::uint8_t> key) {
  // Windows 7 and later derive the key in one call; Vista has only the HMAC.
  static const auto derive = bcrypt<decltype(&BCryptDeriveKeyPBKDF2)>("BCryptDeriveKeyPBKDF2");
  BCRYPT_ALG_HANDLE alg = hmac_sha256();
  if (!alg) return false;
  if (!derive || hmac_only_) return pbkdf2_by_hmac(alg, password, salt, iterations, key);
  return ok(derive(alg, const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
                   const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations,
                   key.data(), static_cast<ULONG>(key.size()), 0));
}

}  // namespace holdrim::win
