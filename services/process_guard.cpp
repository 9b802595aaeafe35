#include "services/process_guard.h"

#include <windows.h>
// After windows.h, which they build on.
#include <aclapi.h>
#include <tlhelp32.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "win32/handle.h"

namespace holdrim::win {

namespace {

// What the user's other programs keep: waiting on the process and asking
// its name, exit code and times (the process list's columns), and reading
// the rules themselves.
constexpr DWORD kUserProcessRights = SYNCHRONIZE | READ_CONTROL | PROCESS_QUERY_LIMITED_INFORMATION;
constexpr DWORD kUserThreadRights = SYNCHRONIZE | READ_CONTROL | THREAD_QUERY_LIMITED_INFORMATION;
// Every right of any kind of object.
constexpr DWORD kAllRights = STANDARD_RIGHTS_ALL | SPECIFIC_RIGHTS_ALL;

// A SID of the system's, in a buffer of its own.
struct WellKnownSid {
  explicit WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    DWORD size = sizeof bytes;
    ok = CreateWellKnownSid(type, nullptr, bytes.data(), &size) != FALSE;
  }
  PSID get() { return bytes.data(); }
  alignas(DWORD) std::array<std::uint8_t, SECURITY_MAX_SID_SIZE> bytes{};
  bool ok = false;
};

// The user this process runs as, read from its token.
struct ProcessUser {
  ProcessUser() {
    KernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    storage.resize((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    ok = size != 0 &&
         GetTokenInformation(token.get(), TokenUser, storage.data(), size, &size) != FALSE;
  }
  PSID get() { return reinterpret_cast<TOKEN_USER*>(storage.data())->User.Sid; }
  std::vector<DWORD> storage;  // DWORD-aligned, as TOKEN_USER wants
  bool ok = false;
};

// An access list that allows the user and Owner Rights `user_rights` and the
// system everything. Owner Rights (S-1-3-4) stands for whoever owns the
// object: present, it replaces the owner's implicit right to read and
// rewrite the list, so that the user, the owner, cannot give the rights back.
class AccessList {
 public:
  AccessList(PSID user, PSID owner_rights, PSID system, DWORD user_rights) {
    const DWORD size = sizeof(ACL) + 3 * sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user) +
                       GetLengthSid(owner_rights) + GetLengthSid(system);
    storage_.resize((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    ok_ = InitializeAcl(get(), size, ACL_REVISION) &&
          AddAccessAllowedAce(get(), ACL_REVISION, user_rights, user) &&
          AddAccessAllowedAce(get(), ACL_REVISION, user_rights, owner_rights) &&
          AddAccessAllowedAce(get(), ACL_REVISION, kAllRights, system);
  }
  PACL get() { return reinterpret_cast<PACL>(storage_.data()); }
  bool ok() const { return ok_; }

 private:
  std::vector<DWORD> storage_;
  bool ok_ = false;
};

// The two lists, for the user the process runs as.
class Rules {
 public:
  Rules() : owner_rights_(WinCreatorOwnerRightsSid), system_(WinLocalSystemSid) {
    if (!user_.ok || !owner_rights_.ok || !system_.ok) return;
    process_.emplace(user_.get(), owner_rights_.get(), system_.get(), kUserProcessRights);
    threads_.emplace(user_.get(), owner_rights_.get(), system_.get(), kUserThreadRights);
  }
  // null where they could not be made
  PACL process() { return process_ && process_->ok() ? process_->get() : nullptr; }
  PACL threads() { return threads_ && threads_->ok() ? threads_->get() : nullptr; }

 private:
  ProcessUser user_;
  WellKnownSid owner_rights_;
  WellKnownSid system_;
  std::optional<AccessList> process_;
  std::optional<AccessList> threads_;
};

// Rules that could not be made, or that the system refused, leave the
// object open to the user's other programs: false.
bool set_rules(HANDLE object, PACL rules) {
  return rules && SetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, rules, nullptr) == ERROR_SUCCESS;
}

std::atomic<bool> g_process_failed{false};
std::atomic<bool> g_threads_failed{false};

// Made once, at the first call: guard_this_process's, before any other
// thread runs.
Rules& rules() {
  static Rules made;
  return made;
}

}  // namespace

void guard_this_process() {
  g_process_failed.store(!set_rules(GetCurrentProcess(), rules().process()));
  guard_threads();
}

// A thread that has its rules already cannot be opened to set them again
// (that is the point): only the ones that have none are. One that cannot be
// opened at all has ended since the snapshot, or has its rules.
void guard_threads() {
  PACL threads = rules().threads();
  bool all = set_rules(GetCurrentThread(), threads);
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) all = false;
  const DWORD own = GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot && Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID != own || entry.th32ThreadID == GetCurrentThreadId()) continue;
    const KernelHandle thread(OpenThread(WRITE_DAC, FALSE, entry.th32ThreadID));
    if (thread && !set_rules(thread.get(), threads)) all = false;
  }
  g_threads_failed.store(!all);
}

void guard_thread(HANDLE thread) {
  if (!set_rules(thread, rules().threads())) g_threads_failed.store(true);
}

bool access_rules_failed() { return g_process_failed.load() || g_threads_failed.load(); }

namespace {

// `descriptor` holding `rules` as its access list; the owner is left to
// the system (the user), as for any object the process makes.
bool describe(SECURITY_DESCRIPTOR& descriptor, PACL rules) {
  return rules && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(&descriptor, TRUE, rules, FALSE);
}

}  // namespace

ChildRules::ChildRules() {
  if (describe(process_descriptor_, rules().process()))
    process_.lpSecurityDescriptor = &process_descriptor_;
  if (describe(thread_descriptor_, rules().threads()))
    thread_.lpSecurityDescriptor = &thread_descriptor_;
}

}  // namespace holdrim::win
