#include "services/watchdog_start.h"

#include <string>
#include <utility>
#include <vector>

#include "services/fail_closed.h"
#include "services/own_file.h"
#include "services/process_guard.h"

namespace holdrim::win {

namespace {

// A process ended from here has this long to be gone.
constexpr DWORD kEndWaitMs = 2000;

KernelHandle inheritable(HANDLE handle, DWORD rights) {
  HANDLE self = GetCurrentProcess();
  KernelHandle duplicate;
  if (!DuplicateHandle(self, handle, self, duplicate.put(), rights, TRUE, 0)) return {};
  return duplicate;
}

// `handle` of this process's, as `child` holds it with `rights`: its value
// there, or nothing.
std::optional<std::uint64_t> handed_to(HANDLE child, HANDLE handle, DWORD rights) {
  HANDLE theirs = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handle, child, &theirs, rights, FALSE, 0))
    return std::nullopt;
  return reinterpret_cast<std::uintptr_t>(theirs);
}

// PROC_THREAD_ATTRIBUTE_JOB_LIST, of Windows 10, which this program's
// Windows headers leave out: attribute 13, an input.
constexpr DWORD_PTR kJobListAttribute = 13 | 0x00020000;

// A job that ends what is in it when its one handle, this process's, is
// closed: by this process's end too.
KernelHandle ending_job() {
  KernelHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits))
    return {};
  return job;
}

// The child is under way: the job's end no longer takes it along.
bool lift_ending(HANDLE job) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) !=
         FALSE;
}

// The one STARTUPINFOEXW a child is started with: `section` as its standard
// output, inherited and nothing else, and the job when there is one.
class ChildStartup {
 public:
  ChildStartup(HANDLE section, HANDLE job) : section_(section), job_(job) {
    startup_.StartupInfo.cb = sizeof startup_;
    // No busy cursor over the cover.
    startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup_.StartupInfo.hStdOutput = section_;
    const DWORD count = job_ ? 2 : 1;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (storage_.empty() || !InitializeProcThreadAttributeList(attributes, count, 0, &size)) return;
    startup_.lpAttributeList = attributes;
    // The list points at the members, which live as long as it does.
    ready_ = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &section_,
                                       sizeof section_, nullptr, nullptr) &&
             (!job_ || UpdateProcThreadAttribute(attributes, 0, kJobListAttribute, &job_,
                                                 sizeof job_, nullptr, nullptr));
  }
  ~ChildStartup() {
    if (startup_.lpAttributeList) DeleteProcThreadAttributeList(startup_.lpAttributeList);
  }
  ChildStartup(const ChildStartup&) = delete;
  ChildStartup& operator=(const ChildStartup&) = delete;

  // null where the list could not be made.
  STARTUPINFOW* get() { return ready_ ? &startup_.StartupInfo : nullptr; }

 private:
  HANDLE section_;
  HANDLE job_;
  STARTUPINFOEXW startup_{};
  std::vector<unsigned char> storage_;
  bool ready_ = false;
};

struct Started {
  KernelHandle process;
  KernelHandle thread;
};

// Starts the program file alone, no argument (so no password and no switch),
// suspended, inheriting `section` and nothing else, in `job` when there is
// one.
std::optional<Started> create_child(const std::wstring& image, HANDLE section, HANDLE job) {
  ChildStartup startup(section, job);
  if (!startup.get()) return std::nullopt;
  std::wstring command = L"\"" + image + L"\"";
  // Guarded from its first instant: the child is started while locked,
  // when someone may be waiting for it (process_guard.h).
  ChildRules guarded;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(image.c_str(), command.data(), guarded.process(), guarded.thread(), TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      startup.get(), &started))
    return std::nullopt;
  return Started{KernelHandle(started.hProcess), KernelHandle(started.hThread)};
}

// The suspended child runs this very program file: then, and only then, it
// is handed its handles (this process, which it checks, waits on and ends if
// it freezes; the wake event), each with no more rights than its side needs,
// and the block is written, and it runs. A child of any other file has been
// handed a blank section and nothing else, and never ran.
bool hand_over(const Started& child, const WatchdogLink& link, ChildRole role,
               std::span<const std::uint8_t> record, HWND window) {
  if (!runs_own_file(child.process.get())) return false;
  const bool child_watches = role == ChildRole::kWatchdog;
  const auto parent =
      handed_to(child.process.get(), GetCurrentProcess(),
                SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE);
  const auto wake = handed_to(child.process.get(), link.wake.get(),
                              child_watches ? SYNCHRONIZE : EVENT_MODIFY_STATE);
  if (!parent || !wake) return false;
  WatchdogBlock& block = block_of(link);
  block.role = role;
  block.parent = *parent;
  block.wake = *wake;
  block.window = reinterpret_cast<std::uintptr_t>(window);
  block.up = child_watches ? 1 : 0;  // a program that starts its watchdog is up
  write_state(block, record);
  shared(block.magic).store(kWatchdogBlockMagic);
  return ResumeThread(child.thread.get()) != static_cast<DWORD>(-1);
}

}  // namespace

void write_state(WatchdogBlock& block, std::span<const std::uint8_t> record) {
  shared(block.hotkeys_off).store(static_cast<std::int32_t>(hotkeys_noted()));
  write_block_record(block, record);
}

void end_process(HANDLE process) {
  TerminateProcess(process, 1);
  WaitForSingleObject(process, kEndWaitMs);
}

std::optional<WatchdogLink> start_child(ChildRole role, std::span<const std::uint8_t> record,
                                        HWND window) {
  const std::wstring& image = own_file_path();
  if (image.empty() || record.size() > kMaxRecordBytes) return std::nullopt;
  WatchdogLink link;
  link.section.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(WatchdogBlock), nullptr));
  if (!link.section) return std::nullopt;
  link.view.reset(MapViewOfFile(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                sizeof(WatchdogBlock)));
  link.wake.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));  // auto-reset: one wake a call
  const KernelHandle section_for_child =
      link.view ? inheritable(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE) : KernelHandle{};
  if (!link.wake || !section_for_child) return std::nullopt;

  // A child this process dies while starting is ended with its job, not left
  // half-started; one that is under way outlives it. Where the system cannot
  // put the child in a job of its own, it starts without one.
  const KernelHandle job = ending_job();
  std::optional<Started> started;
  if (job) started = create_child(image, section_for_child.get(), job.get());
  if (!started) started = create_child(image, section_for_child.get(), nullptr);
  if (!started) return std::nullopt;
  // Still bound to end with the job, which closes on return, until lifted.
  if (!hand_over(*started, link, role, record, window) || (job && !lift_ending(job.get()))) {
    end_process(started->process.get());
    return std::nullopt;
  }
  link.process = std::move(started->process);
  return link;
}

}  // namespace holdrim::win
