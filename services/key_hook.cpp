#include "services/key_hook.h"

#include <array>
#include <atomic>
#include <bitset>

#include "logic/key_filter.h"
#include "logic/keyboard_layout.h"
#include "services/process_guard.h"
#include "win32/thread_stack.h"

namespace holdrim::win {

// The logic's key codes are the system's virtual-key codes.
static_assert(vk::kTab == VK_TAB);
static_assert(vk::kShift == VK_SHIFT);
static_assert(vk::kControl == VK_CONTROL);
static_assert(vk::kMenu == VK_MENU);
static_assert(vk::kEscape == VK_ESCAPE);
static_assert(vk::kSpace == VK_SPACE);
static_assert(vk::kLeftWin == VK_LWIN);
static_assert(vk::kRightWin == VK_RWIN);
static_assert(vk::kLeftShift == VK_LSHIFT);
static_assert(vk::kRightShift == VK_RSHIFT);
static_assert(vk::kLeftControl == VK_LCONTROL);
static_assert(vk::kRightControl == VK_RCONTROL);
static_assert(vk::kLeftMenu == VK_LMENU);
static_assert(vk::kRightMenu == VK_RMENU);

constexpr DWORD kThreadWaitMs = 5000;

// What one hook thread works with, its own: a thread that set(false) gave up
// waiting for may wake later, and must then neither take the stop, the
// remake or the hook of the thread that came after it, nor share its filter.
// Held by up to three: the KeyHook that started the thread, the thread, and
// g_in_place while the run is there; the last to let go deletes it.
struct KeyHook::Run {
  std::atomic<int> holders{3};
  // The hook while it is in place: whoever takes it from here unhooks it,
  // the thread or remove_now, whichever comes first.
  std::atomic<HHOOK> hook{nullptr};
  // Asked for by set(false) only: a WM_QUIT that another program posts to the
  // hook's thread does not end it.
  std::atomic<bool> stop{false};
  // Asked for by remake() only, for the same reason.
  std::atomic<bool> remake{false};
  // Set by the thread when it could not install the hook.
  std::atomic<bool> failed{false};
  KeyFilter filter;  // the thread only
};

namespace {

using Run = KeyHook::Run;

void let_go(Run* run) {
  if (run->holders.fetch_sub(1) == 1) delete run;
}

// The run of the hook thread that is the current one, for remove_now.
std::atomic<Run*> g_in_place{nullptr};
// The run of the thread the caller is, for hook_proc, which the system calls
// on the thread that installed the hook.
thread_local Run* t_run = nullptr;

// The run out of g_in_place if it is there still (remove_now or the run
// after it may have taken its place), its hook removed and g_in_place's hold
// let go.
void take_out(Run* run) {
  Run* expected = run;
  if (!g_in_place.compare_exchange_strong(expected, nullptr)) return;
  const WindowsHook hook(run->hook.exchange(nullptr));  // unhooked here
  let_go(run);
}

// Win+Space, which the system no longer sees, made as the system makes it:
// the window with the keyboard is asked to take the next layout of the
// user's list, and its default handling activates that one for its thread,
// which hears of it (WM_INPUTLANGCHANGE). Only posted: the hook waits on no
// window.
void switch_layout(LayoutSwitch to) {
  HWND target = GetForegroundWindow();
  if (!target) return;
  std::array<HKL, 64> layouts{};
  const int count = GetKeyboardLayoutList(static_cast<int>(layouts.size()), layouts.data());
  std::array<LayoutId, 64> ids{};
  for (int i = 0; i < count; ++i) ids[i] = reinterpret_cast<LayoutId>(layouts[i]);
  const auto current =
      reinterpret_cast<LayoutId>(GetKeyboardLayout(GetWindowThreadProcessId(target, nullptr)));
  const LayoutId next =
      next_layout(std::span(ids.data(), count > 0 ? count : 0), current, to == LayoutSwitch::kNext);
  if (next == current) return;
  PostMessageW(target, WM_INPUTLANGCHANGEREQUEST,
               to == LayoutSwitch::kNext ? INPUTLANGCHANGE_FORWARD : INPUTLANGCHANGE_BACKWARD,
               static_cast<LPARAM>(next));
}

LRESULT CALLBACK hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && t_run) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
    const KeyVerdict verdict = t_run->filter.judge({static_cast<int>(key->vkCode), down});
    if (verdict.layout != LayoutSwitch::kNone) switch_layout(verdict.layout);
    if (verdict.held) return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The keys held down now are the filter's start: the hook saw nothing of
// them, or nothing while the program stood still.
HHOOK make_hook(Run& run) {
  std::bitset<256> down;
  for (int key :
       {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN})
    if (GetAsyncKeyState(key) & 0x8000) down.set(static_cast<std::size_t>(key));
  run.filter.reset(down);
  return SetWindowsHookExW(WH_KEYBOARD_LL, hook_proc, GetModuleHandleW(nullptr), 0);
}

// The new hook is called first from the moment it is made; hook_proc runs
// only while this thread waits for messages, so neither hook sees a key
// until the old one is out. A hook that the system has removed already is
// unhooked in vain. After remove_now there is none to replace, and none is
// made.
void remake_hook(Run& run) {
  HHOOK before = run.hook.load();
  if (!before) return;
  WindowsHook made(make_hook(run));
  if (!made) return;  // the one before stays, whatever it is worth
  if (run.hook.compare_exchange_strong(before, made.get())) {
    static_cast<void>(made.release());  // run.hook's now
    const WindowsHook old(before);
  }
}

DWORD WINAPI hook_thread(void* param) {
  Run& run = *static_cast<Run*>(param);
  t_run = &run;
  // The stack that Wine zeroed as the thread started, back to the system at
  // once: close to a megabyte less resident while locked.
  give_back_unused_stack();
  MSG msg;
  // The thread's message queue, before anyone posts to it.
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  // run.hook's from here: see remove_now. Taken out already (remove_now, or
  // set(false) that gave up waiting), the run puts no hook in place: the
  // hook is stored before the look, and take_out empties run.hook after it
  // emptied g_in_place, so one of the two sees the other.
  HHOOK hook = make_hook(run);
  run.hook.store(hook);
  if (!hook) run.failed.store(true);
  if (g_in_place.load() != &run) {
    const WindowsHook late(run.hook.exchange(nullptr));
  }
  // The threads that the system or a library started since the program's
  // start get the program's access rules, whenever the keys are held (at
  // Lock above all). Here, not on the main thread: the look at every thread
  // takes milliseconds (7 to 10 under Wine), which the cover's first paint
  // does not wait for.
  guard_threads();
  // The system calls hook_proc from inside GetMessageW.
  while (run.hook.load() && !run.stop.load()) {
    if (GetMessageW(&msg, nullptr, 0, 0) == -1) Sleep(10);
    if (run.remake.exchange(false)) remake_hook(run);
  }
  take_out(&run);
  const WindowsHook left(run.hook.exchange(nullptr));  // unhooked here, unless remove_now was first
  t_run = nullptr;
  let_go(&run);
  return 0;
}

}  // namespace

void KeyHook::set(bool on) {
  if (on == static_cast<bool>(thread_)) return;
  start_failed_ = false;
  if (on) {
    // Not waited for: the thread, at a higher priority, has the hook in place
    // about when the lock screen is first painted, and the lock screen is not
    // held back meanwhile. A stop asked for before then is seen once the hook
    // is in place, and removes it.
    run_ = new Run;
    g_in_place.store(run_);  // before the thread runs, for remove_now
    thread_.reset(CreateThread(nullptr, 0, hook_thread, run_, CREATE_SUSPENDED, &thread_id_));
    if (thread_) {
      // Typing must never wait on the program: the hook answers first.
      SetThreadPriority(thread_.get(), THREAD_PRIORITY_HIGHEST);
      guard_thread(thread_.get());
      ResumeThread(thread_.get());
      return;
    }
    // No thread: g_in_place's hold (take_out), the thread's and this one's
    // let go.
    take_out(run_);
    let_go(run_);
    let_go(run_);
    run_ = nullptr;
    start_failed_ = true;
    return;
  }
  run_->stop.store(true);
  PostThreadMessageW(thread_id_, WM_NULL, 0, 0);  // wakes the loop to see the stop
  // A thread that does not end in time is left to itself with its own run:
  // its hook goes now, and whatever it does when it wakes touches only that
  // run.
  if (WaitForSingleObject(thread_.get(), kThreadWaitMs) != WAIT_OBJECT_0) take_out(run_);
  thread_.reset();
  thread_id_ = 0;
  let_go(run_);
  run_ = nullptr;
}

bool KeyHook::failed() const { return start_failed_ || (run_ && run_->failed.load()); }

void KeyHook::remake() {
  if (!thread_) return;
  if (WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT) {
    run_->remake.store(true);
    PostThreadMessageW(thread_id_, WM_NULL, 0, 0);  // wakes the loop to see it
    return;
  }
  set(false);
  set(true);
}

// g_in_place's hold is kept: this runs in the fault handler, where the heap
// may not be usable.
void KeyHook::remove_now() {
  if (Run* run = g_in_place.exchange(nullptr)) {
    const WindowsHook hook(run->hook.exchange(nullptr));  // unhooked here
  }
}

}  // namespace holdrim::win
