#include "services/key_hook.h"

#include <atomic>
#include <bitset>

#include "logic/key_filter.h"
#include "services/process_guard.h"
#include "win32/thread_stack.h"

namespace holdrim::win {

// The logic's key codes are the system's virtual-key codes.
static_assert(vk::kTab == VK_TAB);
static_assert(vk::kShift == VK_SHIFT);
static_assert(vk::kControl == VK_CONTROL);
static_assert(vk::kMenu == VK_MENU);
static_assert(vk::kEscape == VK_ESCAPE);
static_assert(vk::kLeftWin == VK_LWIN);
static_assert(vk::kRightWin == VK_RWIN);
static_assert(vk::kLeftShift == VK_LSHIFT);
static_assert(vk::kRightShift == VK_RSHIFT);
static_assert(vk::kLeftControl == VK_LCONTROL);
static_assert(vk::kRightControl == VK_RCONTROL);
static_assert(vk::kLeftMenu == VK_LMENU);
static_assert(vk::kRightMenu == VK_RMENU);

namespace {

constexpr DWORD kThreadWaitMs = 5000;

// The hook while it is in place, for remove_now: whoever takes it from here
// unhooks it, the hook's thread or remove_now, whichever comes first.
std::atomic<HHOOK> g_hook{nullptr};
// Asked for by set(false) only: a WM_QUIT that another program posts to the
// hook's thread does not end it.
std::atomic<bool> g_stop{false};
// Asked for by remake() only, for the same reason.
std::atomic<bool> g_remake{false};
// Set by the hook's thread when it could not install the hook, and by set()
// when it could not make the thread.
std::atomic<bool> g_failed{false};
KeyFilter g_filter;  // the hook's thread only

LRESULT CALLBACK hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
    if (g_filter.hold({static_cast<int>(key->vkCode), down})) return 1;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The keys held down now are the filter's start: the hook saw nothing of
// them, or nothing while the program stood still.
HHOOK make_hook() {
  std::bitset<256> down;
  for (int key :
       {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN})
    if (GetAsyncKeyState(key) & 0x8000) down.set(static_cast<std::size_t>(key));
  g_filter.reset(down);
  return SetWindowsHookExW(WH_KEYBOARD_LL, hook_proc, GetModuleHandleW(nullptr), 0);
}

// The new hook is called first from the moment it is made; hook_proc runs
// only while this thread waits for messages, so neither hook sees a key
// until the old one is out. A hook that the system has removed already is
// unhooked in vain. After remove_now there is none to replace, and none is
// made.
void remake_hook() {
  HHOOK before = g_hook.load();
  if (!before) return;
  WindowsHook made(make_hook());
  if (!made) return;  // the one before stays, whatever it is worth
  if (g_hook.compare_exchange_strong(before, made.get())) {
    static_cast<void>(made.release());  // g_hook's now
    const WindowsHook old(before);
  }
}

DWORD WINAPI hook_thread(void*) {
  // The stack that Wine zeroed as the thread started, back to the system at
  // once: close to a megabyte less resident while locked.
  give_back_unused_stack();
  MSG msg;
  // The thread's message queue, before anyone posts to it.
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  // g_hook's from here: see remove_now.
  HHOOK hook = make_hook();
  g_hook.store(hook);
  if (!hook) g_failed.store(true);
  // The threads that the system or a library started since the program's
  // start get the program's access rules, whenever the keys are held (at
  // Lock above all). Here, not on the main thread: the look at every thread
  // takes milliseconds (7 to 10 under Wine), which the cover's first paint
  // does not wait for.
  guard_threads();
  // The system calls hook_proc from inside GetMessageW.
  while (g_hook.load() && !g_stop.load()) {
    if (GetMessageW(&msg, nullptr, 0, 0) == -1) Sleep(10);
    if (g_remake.exchange(false)) remake_hook();
  }
  const WindowsHook left(g_hook.exchange(nullptr));  // unhooked here, unless remove_now was first
  return 0;
}

}  // namespace

void KeyHook::set(bool on) {
  if (on == static_cast<bool>(thread_)) return;
  g_failed.store(false);
  if (on) {
    g_stop.store(false);
    // Not waited for: the thread, at a higher priority, has the hook in place
    // about when the lock screen is first painted, and the lock screen is not
    // held back meanwhile. A stop asked for before then is seen once the hook
    // is in place, and removes it.
    thread_.reset(CreateThread(nullptr, 0, hook_thread, nullptr, CREATE_SUSPENDED, &thread_id_));
    if (thread_) {
      // Typing must never wait on the program: the hook answers first.
      SetThreadPriority(thread_.get(), THREAD_PRIORITY_HIGHEST);
      guard_thread(thread_.get());
      ResumeThread(thread_.get());
    }
    if (!thread_) g_failed.store(true);
    return;
  }
  g_stop.store(true);
  PostThreadMessageW(thread_id_, WM_NULL, 0, 0);  // wakes the loop to see the stop
  if (WaitForSingleObject(thread_.get(), kThreadWaitMs) != WAIT_OBJECT_0) remove_now();
  thread_.reset();
  thread_id_ = 0;
}

bool KeyHook::failed() const { return g_failed.load(); }

void KeyHook::remake() {
  if (!thread_) return;
  if (WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT) {
    g_remake.store(true);
    PostThreadMessageW(thread_id_, WM_NULL, 0, 0);  // wakes the loop to see it
    return;
  }
  set(false);
  set(true);
}

void KeyHook::remove_now() {
  const WindowsHook hook(g_hook.exchange(nullptr));  // unhooked here
}

}  // namespace holdrim::win
