#include "tests/e2e/driver/access_rules.h"

#include <aclapi.h>
#include <sddl.h>
#include <tlhelp32.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/driver/args.h"
#include "win32/handle.h"

namespace hr2drive {

namespace {

using holdrim::win::FileHandle;
using holdrim::win::KernelHandle;

std::wstring sid_text(PSID sid) {
  wchar_t* text = nullptr;
  if (!sid || !ConvertSidToStringSidW(sid, &text)) return L"?";
  std::wstring result(text);
  LocalFree(text);
  return result;
}

// The owner and the rules of a kernel object; "rules": null where it has no
// list (everyone may do anything).
void put_rules(Json& j, HANDLE object) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(object, SE_KERNEL_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) fail("GetSecurityInfo failed, error " + std::to_string(error));
  j.member("owner", sid_text(owner)).key("rules");
  if (!dacl) {
    j.null();
  } else {
    j.begin_array();
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      if (!GetAce(dacl, i, &ace)) continue;
      const auto* header = static_cast<ACE_HEADER*>(ace);
      j.begin_object();
      if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
        // The two kinds share their layout.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        j.member("sid", sid_text(&allowed->SidStart))
            .member("allow", header->AceType == ACCESS_ALLOWED_ACE_TYPE)
            .member("mask", static_cast<long long>(allowed->Mask));
      } else {
        j.member("type", static_cast<int>(header->AceType));
      }
      j.end_object();
    }
    j.end_array();
  }
  LocalFree(descriptor);
}

void put_process(Json& j, DWORD pid, const std::vector<THREADENTRY32>& threads) {
  const KernelHandle process(OpenProcess(READ_CONTROL, FALSE, pid));
  if (!process) fail("cannot open process " + std::to_string(pid));
  j.begin_object().member("pid", pid);
  put_rules(j, process.get());
  // What the system lets this process, of the same user, open it for.
  j.key("opens").begin_object();
  for (const auto& [name, right] : {std::pair<const char*, DWORD>{"terminate", PROCESS_TERMINATE},
                                    {"vm_read", PROCESS_VM_READ},
                                    {"write_dac", WRITE_DAC}})
    j.member(name, KernelHandle(OpenProcess(right, FALSE, pid)).get() != nullptr);
  j.end_object();
  j.key("threads").begin_array();
  for (const THREADENTRY32& t : threads) {
    if (t.th32OwnerProcessID != pid) continue;
    const KernelHandle thread(OpenThread(READ_CONTROL, FALSE, t.th32ThreadID));
    if (!thread) continue;  // ended meanwhile
    j.begin_object().member("tid", t.th32ThreadID);
    put_rules(j, thread.get());
    j.end_object();
  }
  j.end_array().end_object();
}

// The user this process, the driver, runs as: the program's too.
std::wstring own_user() {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return L"?";
  const KernelHandle token(opened);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD) + 1);
  if (!GetTokenInformation(token.get(), TokenUser, storage.data(), size, &size)) return L"?";
  return sid_text(reinterpret_cast<TOKEN_USER*>(storage.data())->User.Sid);
}

}  // namespace

void put_access_rules(Json& j, DWORD pid) {
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0));
  if (!snapshot) fail("no snapshot of the processes");
  std::vector<DWORD> pids{pid};
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  for (BOOL more = Process32FirstW(snapshot.get(), &process); more;
       more = Process32NextW(snapshot.get(), &process))
    if (process.th32ParentProcessID == pid && process.th32ProcessID != pid)
      pids.push_back(process.th32ProcessID);
  std::vector<THREADENTRY32> threads;
  THREADENTRY32 thread{};
  thread.dwSize = sizeof thread;
  for (BOOL more = Thread32First(snapshot.get(), &thread); more;
       more = Thread32Next(snapshot.get(), &thread))
    threads.push_back(thread);
  j.member("user", own_user()).key("processes").begin_array();
  for (DWORD p : pids) put_process(j, p, threads);
  j.end_array();
}

}  // namespace hr2drive
