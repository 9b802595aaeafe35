#include "services/cryptography.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <bcrypt.h>

#include <algorithm>
#include <vector>

#include "win32/handle.h"
#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

bool ok(NTSTATUS status) { return status >= 0; }

// bcrypt's functions that close its handles, found in bcrypt.dll by the Cng
// that loads it. One Cng lives at a time, on the thread that hashes, and every
// CNG handle lives within its Cng: they are only called while it is loaded.
decltype(&BCryptCloseAlgorithmProvider) g_close_provider = nullptr;
decltype(&BCryptDestroyHash) g_destroy_hash = nullptr;

struct CngProviderTraits {
  using Type = BCRYPT_ALG_HANDLE;
  static Type none() { return nullptr; }
  static void close(Type provider) { g_close_provider(provider, 0); }
};
using CngProvider = UniqueHandle<CngProviderTraits>;

struct CngHashTraits {
  using Type = BCRYPT_HASH_HANDLE;
  static Type none() { return nullptr; }
  static void close(Type hash) { g_destroy_hash(hash); }
};
using CngHash = UniqueHandle<CngHashTraits>;

// bcrypt.dll and one of its algorithm providers for one use: loaded from the
// system directory, and closed and unloaded when the use is over. The
// password is hashed only at Set Password and at each unlock, and Wine's
// bcrypt.dll brings GnuTLS and its libraries with it (about 3 MiB resident),
// which the program then does not keep in between.
class Cng {
 public:
  Cng(const wchar_t* algorithm, ULONG flags) : module_(system_dll(L"bcrypt.dll")) {
    g_close_provider =
        function<decltype(&BCryptCloseAlgorithmProvider)>("BCryptCloseAlgorithmProvider");
    g_destroy_hash = function<decltype(&BCryptDestroyHash)>("BCryptDestroyHash");
    const auto open =
        function<decltype(&BCryptOpenAlgorithmProvider)>("BCryptOpenAlgorithmProvider");
    if (!open || !g_close_provider || !ok(open(provider_.put(), algorithm, nullptr, flags)))
      static_cast<void>(provider_.release());  // a failed open leaves nothing to close
  }

  // The provider, nullptr when it could not be opened.
  BCRYPT_ALG_HANDLE provider() const { return provider_.get(); }

  // The function `name`, typed as the header declares it; nullptr when
  // missing. Valid while this lasts.
  template <typename Function>
  Function function(const char* name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
  }

 private:
  Module module_;  // declared first: unloaded last, after the provider is closed
  CngProvider provider_;
};

// PBKDF2 (RFC 8018) over the provider's HMAC, one HMAC object at a time, for
// systems whose CNG has no BCryptDeriveKeyPBKDF2 (Windows Vista). The hash
// objects live in a buffer of ours, wiped after each use: they hold the
// password's keyed state.
bool pbkdf2_by_hmac(const Cng& cng, std::span<const std::uint8_t> password,
                    std::span<const std::uint8_t> salt, std::uint64_t iterations,
                    std::span<std::uint8_t> key) {
  const auto get_property = cng.function<decltype(&BCryptGetProperty)>("BCryptGetProperty");
  const auto create = cng.function<decltype(&BCryptCreateHash)>("BCryptCreateHash");
  const auto hash_data = cng.function<decltype(&BCryptHashData)>("BCryptHashData");
  const auto finish = cng.function<decltype(&BCryptFinishHash)>("BCryptFinishHash");
  BCRYPT_ALG_HANDLE alg = cng.provider();
  if (!alg || !get_property || !create || !hash_data || !finish || !g_destroy_hash) return false;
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
    CngHash hash;
    bool done = ok(create(alg, hash.put(), object.data(), object_size,
                          const_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
                          0));
    if (!done) static_cast<void>(hash.release());  // a failed create leaves nothing to destroy
    const BCRYPT_HASH_HANDLE h = hash.get();
    done = done && ok(hash_data(h, const_cast<PUCHAR>(first), first_size, 0));
    done =
        done && (second_size == 0 || ok(hash_data(h, const_cast<PUCHAR>(second), second_size, 0)));
    done = done && ok(finish(h, u, kDigest, 0));
    hash.reset();  // before the object it lives in is wiped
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
  const Cng cng(BCRYPT_RNG_ALGORITHM, 0);
  const auto gen = cng.function<decltype(&BCryptGenRandom)>("BCryptGenRandom");
  return gen && cng.provider() &&
         ok(gen(cng.provider(), out.data(), static_cast<ULONG>(out.size()), 0));
}

bool WinCryptography::pbkdf2(std::span<const std::uint8_t> password,
                             std::span<const std::uint8_t> salt, std::uint64_t iterations,
                             std::span<std::uint8_t> key) {
  const Cng cng(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
  if (!cng.provider()) return false;
  // Windows 7 and later derive the key in one call; Vista has only the HMAC.
  const auto derive = cng.function<decltype(&BCryptDeriveKeyPBKDF2)>("BCryptDeriveKeyPBKDF2");
  if (!derive || hmac_only_) return pbkdf2_by_hmac(cng, password, salt, iterations, key);
  return ok(derive(cng.provider(), const_cast<PUCHAR>(password.data()),
                   static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
                   static_cast<ULONG>(salt.size()), iterations, key.data(),
                   static_cast<ULONG>(key.size()), 0));
}

}  // namespace holdrim::win
