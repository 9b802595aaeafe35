// The program's side of its watchdog (logic/watchdog.h): starts, feeds,
// dismisses and watches it. The watchdog's own process is
// services/watchdog_process.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "logic/watchdog.h"
#include "services/watchdog_start.h"
#include "win32/handle.h"
#include "win32/window_proc.h"

namespace holdrim::win {

class WinWatchdog final : public Watchdog {
 public:
  // Going, it leaves a running watchdog running: only dismiss() is an end of
  // the program's choosing.
  WinWatchdog() = default;
  ~WinWatchdog() override { keep_beating(false); }
  WinWatchdog(const WinWatchdog&) = delete;
  WinWatchdog& operator=(const WinWatchdog&) = delete;

  void start(std::span<const std::uint8_t> record) override;
  void update(std::span<const std::uint8_t> record) override;
  // The accessibility hotkeys that the program switched off changed: the
  // running one's block says so again.
  void hotkeys_changed();
  void dismiss() override;
  bool running() override;
  void beat() override;
  void keep_beating(bool busy) override;
  bool answered() override;
  void end() override;
  void asleep(bool asleep) override;

  // FRMmain, which the watchdog asks before it leaves.
  void set_window(HWND main);
  // The busy thread's loop.
  void beat_while_busy();
  // Ends a dismissed one that is still seeing the program off: the program is
  // about to end by its own hand, unlocked.
  void end_dismissed();
  // The running watchdog's process, for the message loop to wait on; null
  // when none runs.
  HANDLE process() const { return link_.process.get(); }
  // The message loop saw process() end: it is let go of, so that the loop
  // does not see the same end again.
  void forget_ended() {
    link_ = WatchdogLink{};
    replacing_ = true;
  }

 private:
  LRESULT handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void cancel_start();
  void launch();
  void write_window();

  AttachedWindow timer_window_;  // message-only, for the deferred start
  bool pending_ = false;
  HWND main_ = nullptr;
  std::vector<std::uint8_t> record_;
  WatchdogLink link_;  // the running watchdog
  std::int32_t answers_seen_ = 0;
  // The last one ended without being dismissed: its replacement starts at
  // once, the cover having long been painted. Whoever ended it may be about
  // to end the program too.
  bool replacing_ = false;
  // A dismissed watchdog that may still be seeing the program off: ended
  // before the next one starts, so that two never watch.
  KernelHandle leaving_;
  // The thread that beats while the program's is busy, what stops it, the
  // view of the block it writes its beats into, and the held-up thread,
  // whose progress it looks at.
  KernelHandle busy_thread_;
  KernelHandle busy_stop_;
  MappedView busy_view_;
  KernelHandle busy_work_;
  // The system sleeps: written into each new watchdog's block too.
  bool asleep_ = false;
};

}  // namespace holdrim::win
