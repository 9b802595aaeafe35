#include "services/watchdog_start.h"

#include <string>
#include <utility>
#include <vector>

#include "services/fail_closed.h"
#include "services/process_guard.h"
#include "win32/process_image.h"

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

// The one STARTUPINFOEXW a child is started with: the two handles it is
// handed as its standard input and output, exactly `inherited` inherited,
// and the job when there is one.
class ChildStartup {
 public:
  ChildStartup(HANDLE input, HANDLE output, std::span<HANDLE> inherited, HANDLE* job) {
    startup_.StartupInfo.cb = sizeof startup_;
    // No busy cursor over the cover.
    startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup_.StartupInfo.hStdInput = input;
    startup_.StartupInfo.hStdOutput = output;
    const DWORD count = job ? 2 : 1;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (storage_.empty() || !InitializeProcThreadAttributeList(attributes, count, 0, &size)) return;
    startup_.lpAttributeList = attributes;
    ready_ =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                  inherited.data(), inherited.size_bytes(), nullptr, nullptr) &&
        (!job || UpdateProcThreadAttribute(attributes, 0, kJobListAttribute, job, sizeof *job,
                                           nullptr, nullptr));
  }
  ~ChildStartup() {
    if (startup_.lpAttributeList) DeleteProcThreadAttributeList(startup_.lpAttributeList);
  }
  ChildStartup(const ChildStartup&) = delete;
  ChildStartup& operator=(const ChildStartup&) = delete;

  // null where the list could not be made.
  STARTUPINFOW* get() { return ready_ ? &startup_.StartupInfo : nullptr; }

 private:
  STARTUPINFOEXW startup_{};
  std::vector<unsigned char> storage_;
  bool ready_ = false;
};

struct Started {
  KernelHandle process;
  KernelHandle thread;
};

// Starts the program file alone, no argument (so no password and no switch),
// handed `input` and `output`, inheriting `inherited` and nothing else, in
// `job` when there is one.
std::optional<Started> create_child(const std::wstring& image, HANDLE input, HANDLE output,
                                    std::span<HANDLE> inherited, HANDLE job) {
  ChildStartup startup(input, output, inherited, job ? &job : nullptr);
  if (!startup.get()) return std::nullopt;
  std::wstring command = L"\"" + image + L"\"";
  // Guarded from its first instant: the child is started while locked,
  // when someone may be waiting for it (process_guard.h).
  ChildRules guarded;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(image.c_str(), command.data(), guarded.process(), guarded.thread(), TRUE,
                      EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, startup.get(), &started))
    return std::nullopt;
  return Started{KernelHandle(started.hProcess), KernelHandle(started.hThread)};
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

// The child inherits exactly three handles, each with no more rights than
// its side needs: this process (its parent, which it checks, waits on and
// ends if it freezes), the section and the wake event.
std::optional<WatchdogLink> start_child(ChildRole role, std::span<const std::uint8_t> record,
                                        HWND window) {
  const std::wstring image = image_of(GetCurrentProcess());
  if (image.empty() || record.size() > kMaxRecordBytes) return std::nullopt;
  WatchdogLink link;
  link.section.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(WatchdogBlock), nullptr));
  if (!link.section) return std::nullopt;
  link.view.reset(MapViewOfFile(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                sizeof(WatchdogBlock)));
  link.wake.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));  // auto-reset: one wake a call
  if (!link.view || !link.wake) return std::nullopt;

  const bool child_watches = role == ChildRole::kWatchdog;
  const KernelHandle parent_for_child = inheritable(
      GetCurrentProcess(), SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE);
  const KernelHandle section_for_child =
      inheritable(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE);
  const KernelHandle wake_for_child =
      inheritable(link.wake.get(), child_watches ? SYNCHRONIZE : EVENT_MODIFY_STATE);
  if (!parent_for_child || !section_for_child || !wake_for_child) return std::nullopt;

  WatchdogBlock& block = block_of(link);
  block.magic = kWatchdogBlockMagic;
  block.role = role;
  block.wake = reinterpret_cast<std::uintptr_t>(wake_for_child.get());
  block.window = reinterpret_cast<std::uintptr_t>(window);
  block.up = child_watches ? 1 : 0;  // a program that starts its watchdog is up
  write_state(block, record);

  // Exactly these three are inherited, whatever else the process holds.
  HANDLE inherited[] = {parent_for_child.get(), section_for_child.get(), wake_for_child.get()};
  // A child this process dies while starting is ended with its job, not left
  // half-started; one that is under way outlives it. Where the system cannot
  // put the child in a job of its own, it starts without one.
  const KernelHandle job = ending_job();
  std::optional<Started> started;
  if (job) {
    started =
        create_child(image, parent_for_child.get(), section_for_child.get(), inherited, job.get());
    // Still bound to end with the job, which closes on return: it goes now.
    if (started && !lift_ending(job.get())) {
      end_process(started->process.get());
      started.reset();
    }
  }
  if (!started)
    started =
        create_child(image, parent_for_child.get(), section_for_child.get(), inherited, nullptr);
  if (!started) return std::nullopt;
  link.process = std::move(started->process);
  return link;
}

}  // namespace holdrim::win
