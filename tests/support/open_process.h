// Opening the program's process from outside, for the tools that drive and
// measure it (the end-to-end driver and the benchmark's stopwatch).
#pragma once

#include <windows.h>
// After windows.h, which it builds on.
#include <aclapi.h>

#include "win32/handle.h"

namespace holdrim::win {

// A handle of process `pid` with `rights`, or null. The program's access
// rules keep the user's other programs out; an administrator's tools go in
// with the debug privilege, which this enables first. Wine honours neither
// that privilege nor the rules' Owner Rights entry, which on Windows takes
// the owner's right to rewrite them: there the caller, the owner, rewrites
// them instead, to let everyone in.
inline HANDLE open_process_from_outside(DWORD pid, DWORD rights) {
  HANDLE opened = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
    const KernelHandle token(opened);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid))
      AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
  }
  if (HANDLE process = OpenProcess(rights, FALSE, pid)) return process;
  const KernelHandle rules(OpenProcess(WRITE_DAC, FALSE, pid));
  if (!rules) return nullptr;
  // No list at all: every right for everyone.
  SetSecurityInfo(rules.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  nullptr, nullptr);
  return OpenProcess(rights, FALSE, pid);
}

// The same for thread `tid` of the program.
inline HANDLE open_thread_from_outside(DWORD tid, DWORD rights) {
  if (HANDLE thread = OpenThread(rights, FALSE, tid)) return thread;
  const KernelHandle rules(OpenThread(WRITE_DAC, FALSE, tid));
  if (!rules) return nullptr;
  SetSecurityInfo(rules.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  nullptr, nullptr);
  return OpenThread(rights, FALSE, tid);
}

}  // namespace holdrim::win
