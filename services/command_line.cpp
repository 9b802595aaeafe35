#include "services/command_line.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#ifdef __MINGW32__
// _acmdln and _wcmdln, msvcrt.dll's copies.
#include <corecrt_startup.h>
#endif

#include "logic/command_line.h"

namespace holdrim::win {

namespace {

template <typename Char>
std::size_t length_of(const Char* s) {
  return std::basic_string_view<Char>(s).size();
}

template <typename Char>
void wipe_tail(Char* line) {
  if (!line) return;
  const std::basic_string_view<Char> view(line);
  const std::size_t start = command_tail_start(view);
  SecureZeroMemory(line + start, (view.size() - start) * sizeof(Char));
}

template <typename Char>
void wipe_arguments(Char** argv, int argc) {
  if (!argv) return;
  for (int i = 1; i < argc && argv[i]; ++i)
    SecureZeroMemory(argv[i], length_of(argv[i]) * sizeof(Char));
}

}  // namespace

void forget_command_line() {
  wipe_tail(GetCommandLineW());
  wipe_tail(GetCommandLineA());
  // The C runtime's copies, made at start; the wide and narrow arguments
  // exist only where something asked for them.
#ifdef __MINGW32__
  wipe_tail(_wcmdln);
  wipe_tail(_acmdln);
#endif
  wipe_arguments(__wargv, __argc);
  wipe_arguments(__argv, __argc);
}

}  // namespace holdrim::win
