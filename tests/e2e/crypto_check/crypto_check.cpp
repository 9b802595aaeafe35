// Prints, for each route of the program's PBKDF2 ("derive": the system's one
// call, "hmac": over CNG's HMAC, as on Windows Vista) and each case, one line
//   ROUTE PASSWORD SALT ROUNDS KEY-IN-HEX
// then "random DIFFERENT" for two salts (1: they differ) and "ms ROUNDS MS",
// the time of one check as the program makes it. The end-to-end test compares
// the keys with Python's own PBKDF2.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "logic/stored_password.h"
#include "services/cryptography.h"

namespace {

struct Case {
  const char* password;
  const char* salt;
  unsigned rounds;
  std::size_t bytes;
};

// RFC 7914's two PBKDF2-HMAC-SHA256 vectors (64 bytes: two blocks), and the
// program's own key size.
constexpr Case kCases[] = {{"passwd", "salt", 1, 64},
                           {"Password", "NaCl", 80000, 64},
                           {"Pass-word", "0123456789abcdef", 2, 32}};

std::span<const std::uint8_t> bytes_of(const char* text) {
  return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

}  // namespace

int wmain() {
  int failures = 0;
  for (bool hmac_only : {false, true}) {
    holdrim::win::WinCryptography crypto(hmac_only);
    for (const Case& c : kCases) {
      std::vector<std::uint8_t> key(c.bytes);
      const bool ok = crypto.pbkdf2(bytes_of(c.password), bytes_of(c.salt), c.rounds, key);
      if (!ok) ++failures;
      std::printf("%s %s %s %u ", hmac_only ? "hmac" : "derive", c.password, c.salt, c.rounds);
      for (std::uint8_t b : key) std::printf("%02x", b);
      std::printf("%s\n", ok ? "" : " failed");
    }
  }
  holdrim::win::WinCryptography crypto;
  std::uint8_t a[16] = {}, b[16] = {};
  const bool random = crypto.random(a) && crypto.random(b);
  std::printf("random %d\n", random && std::memcmp(a, b, sizeof a) != 0 ? 1 : 0);

  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  std::uint8_t key[holdrim::StoredPassword::kKeyBytes];
  QueryPerformanceCounter(&start);
  crypto.pbkdf2(bytes_of("Pass-word"), a, holdrim::StoredPassword::kIterations, key);
  QueryPerformanceCounter(&end);
  std::printf("ms %llu %.1f\n",
              static_cast<unsigned long long>(holdrim::StoredPassword::kIterations),
              static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                  static_cast<double>(frequency.QuadPart));
  return failures;
}
