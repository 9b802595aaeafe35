// The low-level keyboard hook that holds the task-switching keys back, on a
// thread of its own with its own message loop: a modal box or a slow paint on
// the main thread must never delay typing, or Windows silently drops a hook
// that keeps missing LowLevelHooksTimeout.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

class KeyHook {
 public:
  KeyHook() = default;
  ~KeyHook() { set(false); }
  KeyHook(const KeyHook&) = delete;
  KeyHook& operator=(const KeyHook&) = delete;

  // Installs or removes the hook. Removing returns when the hook is gone;
  // installing returns at once, and the hook's thread puts it in place
  // moments later (see key_hook.cpp). Where the hook cannot be installed
  // nothing changes but failed().
  void set(bool on);

  // true when the hook last asked for could not be put in place: its thread
  // could not be made, or the thread could not install the hook.
  bool failed() const;

  // While on: a new hook in place of the one before, which the system may
  // have removed; the new one is in place before the old one goes, so no key
  // slips through in between. Returns at once; the hook's thread does it
  // (made again, with the thread, where the thread has ended).
  void remake();

  // Removes the hook at once from any thread, for release_held. Frees
  // nothing: it runs in the fault handler.
  static void remove_now();

  struct Run;  // what one hook thread works with (key_hook.cpp)

 private:
  KernelHandle thread_;
  DWORD thread_id_ = 0;
  Run* run_ = nullptr;  // the thread's, while there is one
  bool start_failed_ = false;
};

}  // namespace holdrim::win
