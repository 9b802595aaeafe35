#include "services/command_line.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string_view>
#ifdef __MINGW32__
// _acmdln and _wcmdln, msvcrt.dll's copies.
#include <corecrt_startup.h>
#endif

#include "logic/command_line.h"
#include "win32/system_dll.h"
#include "win32/system_version.h"
#include "win32/wine.h"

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
TEB* current_teb() { return NtCurrentTeb(); }
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif

// The system's own record of the line, which another program asks for
// (ProcessCommandLineInformation, a process list's command-line column): its
// buffer is GetCommandLineW's on every system seen, but it has a length of
// its own, which would still tell the password's. Answers the program's
// name, which is left.
std::wstring_view cut_process_parameters() {
  RTL_USER_PROCESS_PARAMETERS* parameters =
      current_teb()->ProcessEnvironmentBlock->ProcessParameters;
  if (!parameters || !parameters->CommandLine.Buffer) return {};
  UNICODE_STRING& line = parameters->CommandLine;
  const std::size_t units = line.Length / sizeof(wchar_t);
  // Up to a NUL: the buffer may be GetCommandLineW's, cut already.
  const std::wstring_view text(line.Buffer, wcsnlen(line.Buffer, units));
  const std::size_t end = command_name_end(text);
  SecureZeroMemory(line.Buffer + end, (units - end) * sizeof(wchar_t));
  line.Length = static_cast<USHORT>(end * sizeof(wchar_t));
  line.MaximumLength = static_cast<USHORT>(line.Length + sizeof(wchar_t));
  return text.substr(0, end);
}

#ifndef _WIN64
// A 32-bit program on 64-bit Windows has a second copy of its process
// parameters, the 64-bit one, and that is the one the system shows other
// programs: cut the same way, through the calls that reach the process's
// 64-bit side (which only a 32-bit ntdll on 64-bit Windows has). The copy is
// cut only where it starts with the program's name, as the line does.
//
// Its place: the 64-bit PEB, named by the 64-bit thread block, which lies
// WowTebOffset from the 32-bit one. That field (at 0xFDC of the 32-bit
// thread block) is there from Windows 10 on, and Wine has it whatever
// version it reports; before Windows 10 the same place holds something else,
// so there the copy is left as it is (docs/SECURITY.md).
bool native_layout_known() { return running_under_wine() || system_version_at_least(10, 0); }

void cut_native_process_parameters(std::wstring_view name) {
  using ReadFn = LONG(WINAPI*)(HANDLE, ULONG64, void*, ULONG64, ULONG64*);
  using WriteFn = LONG(WINAPI*)(HANDLE, ULONG64, const void*, ULONG64, ULONG64*);
  if (name.empty() || !native_layout_known()) return;
  const auto read = loaded_function<ReadFn>(L"ntdll.dll", "NtWow64ReadVirtualMemory64");
  const auto write = loaded_function<WriteFn>(L"ntdll.dll", "NtWow64WriteVirtualMemory64");
  if (!read || !write) return;  // not WOW64: a 32-bit system has no other copy
  struct UnicodeString64 {
    USHORT length;
    USHORT maximum;
    ULONG unused;
    ULONG64 buffer;
  };
  constexpr std::size_t kWowTebOffsetInTeb = 0xFDC;   // TEB (32-bit).WowTebOffset
  constexpr ULONG64 kPebInTeb = 0x60;                 // TEB (64-bit).ProcessEnvironmentBlock
  constexpr ULONG64 kParametersInPeb = 0x20;          // PEB (64-bit).ProcessParameters
  constexpr ULONG64 kCommandLineInParameters = 0x70;  // .CommandLine
  HANDLE self = GetCurrentProcess();
  const auto* teb = reinterpret_cast<const unsigned char*>(current_teb());
  LONG wow_teb_offset = 0;
  std::memcpy(&wow_teb_offset, teb + kWowTebOffsetInTeb, sizeof wow_teb_offset);
  if (wow_teb_offset == 0) return;
  const ULONG64 teb64 = reinterpret_cast<ULONG_PTR>(teb) + static_cast<LONG64>(wow_teb_offset);
  ULONG64 peb = 0;
  ULONG64 parameters = 0;
  UnicodeString64 line{};
  if (read(self, teb64 + kPebInTeb, &peb, sizeof peb, nullptr) != 0 || !peb ||
      read(self, peb + kParametersInPeb, &parameters, sizeof parameters, nullptr) != 0 ||
      !parameters ||
      read(self, parameters + kCommandLineInParameters, &line, sizeof line, nullptr) != 0 ||
      !line.buffer)
    return;
  const std::size_t units = line.length / sizeof(wchar_t);
  wchar_t start[MAX_PATH + 2] = {};
  if (units < name.size() || name.size() > std::size(start) ||
      read(self, line.buffer, start, name.size() * sizeof(wchar_t), nullptr) != 0 ||
      std::wstring_view(start, name.size()) != name)
    return;
  const wchar_t zeros[256] = {};
  for (std::size_t at = name.size(); at < units; at += std::size(zeros)) {
    const std::size_t count = std::min(std::size(zeros), units - at);
    write(self, line.buffer + at * sizeof(wchar_t), zeros, count * sizeof(wchar_t), nullptr);
  }
  line.length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  line.maximum = static_cast<USHORT>(line.length + sizeof(wchar_t));
  // The two lengths only.
  write(self, parameters + kCommandLineInParameters, &line, 2 * sizeof(USHORT), nullptr);
}
#endif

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

template <typename T>
T* runtime_variable(HMODULE runtime, const char* accessor) {
  using Accessor = T*(__cdecl*)();
  const auto get =
      reinterpret_cast<Accessor>(reinterpret_cast<void*>(GetProcAddress(runtime, accessor)));
  return get ? get() : nullptr;
}

// Another C runtime in the process made the same copies as it loaded: under
// Wine, ucrtbase.dll, which Wine's own DLLs bring along. Reached through the
// accessors it exports, and only when it is loaded already.
void forget_in_runtime(const wchar_t* name) {
  HMODULE runtime = GetModuleHandleW(name);
  if (!runtime) return;
  if (wchar_t** line = runtime_variable<wchar_t*>(runtime, "__p__wcmdln")) cut_after_name(*line);
  if (char** line = runtime_variable<char*>(runtime, "__p__acmdln")) cut_after_name(*line);
  int* argc = runtime_variable<int>(runtime, "__p___argc");
  if (!argc) return;
  if (wchar_t*** argv = runtime_variable<wchar_t**>(runtime, "__p___wargv"))
    cut_arguments(*argv, *argc);
  if (char*** argv = runtime_variable<char**>(runtime, "__p___argv")) cut_arguments(*argv, *argc);
  if (*argc > 1) *argc = 1;
}

}  // namespace

void forget_command_line() {
  cut_after_name(GetCommandLineW());
  const std::wstring_view name = cut_process_parameters();
#ifndef _WIN64
  cut_native_process_parameters(name);
#else
  static_cast<void>(name);
#endif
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
  forget_in_runtime(L"ucrtbase.dll");
}

}  // namespace holdrim::win
