#include "services/command_line.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <winternl.h>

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

// The line cut at the end of the program's name: the blanks and the
// arguments after it overwritten, so that the line reads as if none had
// been given.
template <typename Char>
void cut_after_name(Char* line) {
  if (!line) return;
  const std::basic_string_view<Char> view(line);
  const std::size_t end = command_name_end(view);
  SecureZeroMemory(line + end, (view.size() - end) * sizeof(Char));
}

// GCC takes the read of the thread's segment register in NtCurrentTeb for
// an access of an empty array.
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
PEB* current_peb() { return NtCurrentTeb()->ProcessEnvironmentBlock; }
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif

// The system's own record of the line, which another program asks for
// (ProcessCommandLineInformation, a process list's command-line column): its
// buffer is GetCommandLineW's on every system seen, but it has a length of
// its own, which would still tell the password's.
void cut_process_parameters() {
  RTL_USER_PROCESS_PARAMETERS* parameters = current_peb()->ProcessParameters;
  if (!parameters || !parameters->CommandLine.Buffer) return;
  UNICODE_STRING& line = parameters->CommandLine;
  const std::wstring_view view(line.Buffer, line.Length / sizeof(wchar_t));
  const std::size_t end = command_name_end(view);
  SecureZeroMemory(line.Buffer + end, (view.size() - end) * sizeof(wchar_t));
  line.Length = static_cast<USHORT>(end * sizeof(wchar_t));
  line.MaximumLength = static_cast<USHORT>(line.Length + sizeof(wchar_t));
}

// The arguments after the program's name overwritten, and the count cut to
// the program's name alone: the number of words would tell something too.
template <typename Char>
void cut_arguments(Char** argv, int argc) {
  if (!argv) return;
  for (int i = 1; i < argc && argv[i]; ++i) {
    SecureZeroMemory(argv[i], length_of(argv[i]) * sizeof(Char));
    argv[i] = nullptr;
  }
}

}  // namespace

void forget_command_line() {
  cut_after_name(GetCommandLineW());
  cut_process_parameters();
  cut_after_name(GetCommandLineA());
  // The C runtime's copies, made at start; the wide and narrow arguments
  // exist only where something asked for them.
#ifdef __MINGW32__
  cut_after_name(_wcmdln);
  cut_after_name(_acmdln);
#endif
  cut_arguments(__wargv, __argc);
  cut_arguments(__argv, __argc);
  if (__argc > 1) __argc = 1;
}

}  // namespace holdrim::win
