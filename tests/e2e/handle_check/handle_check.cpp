// Checks UniqueHandle (win32/handle.h): each handle closed exactly once, by
// its last owner, never one handed over; put() closes what was held before a
// call writes a new one; a close leaves the last error as it was. Prints one
// line for each failed check and "checked N, failed M"; exits 1 on a failure.
#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "win32/handle.h"

namespace {

// Handles are small numbers; closing one records it and, as a failing
// close would, sets the last error.
std::vector<int> g_closed;

struct CountedTraits {
  using Type = int;
  static Type none() { return 0; }
  static void close(Type handle) {
    g_closed.push_back(handle);
    SetLastError(ERROR_INVALID_HANDLE);
  }
};
using Counted = holdrim::win::UniqueHandle<CountedTraits>;

int g_checks = 0;
int g_failures = 0;

void check(bool ok, const char* what) {
  ++g_checks;
  if (ok) return;
  ++g_failures;
  std::printf("failed: %s\n", what);
}

// The handles closed since the last call.
std::vector<int> closed() { return std::exchange(g_closed, {}); }

}  // namespace

int wmain() {
  {
    Counted a(1);
    a.reset(2);
    check(closed() == std::vector{1}, "reset closes the handle it held");
    Counted b(3);
    b = std::move(a);
    check(closed() == std::vector{3} && b.get() == 2 && !a, "a move closes what it overwrites");
    Counted& also_b = b;  // a move onto itself, as a swap through a temporary can make
    b = std::move(also_b);
    check(closed().empty() && b.get() == 2, "a move onto itself keeps the handle");
    const int handed = b.release();
    check(handed == 2 && !b, "release hands the handle over");
  }
  check(closed().empty(), "a handle handed over is never closed");

  {
    Counted a(4);
    int* out = a.put();
    check(closed() == std::vector{4} && !a, "put closes the handle held first");
    *out = 5;
    check(a.get() == 5, "put writes into the owner");
  }
  check(closed() == std::vector{5}, "the owner closes what put wrote");

  {
    Counted a(6);
    SetLastError(ERROR_FILE_NOT_FOUND);
    a.reset();
    check(GetLastError() == ERROR_FILE_NOT_FOUND, "reset keeps the last error");
  }

  {
    holdrim::win::FileHandle none;
    check(!none && none.get() == INVALID_HANDLE_VALUE, "a file handle holds none as invalid");
    holdrim::win::FileHandle missing(CreateFileW(L"C:\\no such folder\\no such file", GENERIC_READ,
                                                 0, nullptr, OPEN_EXISTING, 0, nullptr));
    check(!missing, "a file that cannot be opened is none");
  }

  std::printf("checked %d, failed %d\n", g_checks, g_failures);
  return g_failures == 0 ? 0 : 1;
}
