// The watchdog as the program's logic sees it: a second process of the same
// program file that watches the program while it is locked. If the program
// ends without having dismissed it first (ended from outside, or by any
// fault), or stops beating, the watchdog hands the desktop to the system's
// own lock and starts the program again, locked, from the lock's record (a
// LockRecord, encoded), and watches that one. While locked the two show each
// other they are alive: the program beats, the watchdog answers each look.
//
// The services implement the program's side (services/watchdog_program.h)
// and the watchdog's own process (services/watchdog_process.h); the block
// they share is logic/watchdog_block.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace holdrim {

// How long either side waits for the other. No sign of life for kSilenceMs
// once the other is up (beats and answers come about once a second) means
// it is frozen: half a second more than two ticks, since Wine with no window
// manager holds a thread about 2 s when it hides a window. A copy just
// started has kStartUpMs for its first sign, and a program until it says it
// is up: starting a process can take seconds on a busy system, and loading a
// large lock picture again does too.
inline constexpr std::uint64_t kSilenceMs = 2500;
inline constexpr std::uint64_t kStartUpMs = 10000;

// The restart budget: the kLossesAtMost-th loss within kLossWindowMs (of the
// program, to its watchdog, or of a watchdog, to the program) starts no new
// copy. The one that is left keeps the lock up itself, with its prompt, and
// asks for the system's lock; the password still opens it. Nothing is ever
// unlocked because something failed.
inline constexpr std::size_t kLossesAtMost = 3;
inline constexpr std::uint64_t kLossWindowMs = 60000;

// The times of the last losses of this lock (System::milliseconds), newest
// first, 0 where there was none; they go with the lock's record from one
// process to the next.
using Losses = std::array<std::uint64_t, kLossesAtMost>;

// The budget as an administrator may narrow it by policy (logic/policy.h):
// the `losses`-th loss (1 to kLossesAtMost) within `window_ms` spends it.
struct RestartBudget {
  std::size_t losses = kLossesAtMost;
  std::uint64_t window_ms = kLossWindowMs;
  friend bool operator==(const RestartBudget&, const RestartBudget&) = default;
};

// A loss at `now` noted in `losses`. true: the budget allows another copy;
// false: this loss spends it.
bool note_loss(Losses& losses, std::uint64_t now, const RestartBudget& budget = {});
// The last budget.losses losses came within budget.window_ms.
bool budget_spent(const Losses& losses, const RestartBudget& budget = {});

// The watchdog told to leave, which any program that can reach the block
// could tell it: only a program that lives and answers that the lock is over
// lets it go; an end or silence is a loss like any other. `ended`: the
// program has ended; `window`: a window of the program's was there to ask;
// `lock_over`: its answer, none when it gave none in time.
enum class StandDown { kLeave, kLost, kWatchOn };
StandDown stand_down(bool ended, bool window, std::optional<bool> lock_over);

// The program's side of its watchdog.
class Watchdog {
 public:
  virtual ~Watchdog() = default;
  // Starts one with `record` once the program's pending painting is done, so
  // that it never holds up the cover. While one runs or is about to start,
  // hands it the record.
  virtual void start(std::span<const std::uint8_t> record) = 0;
  // A newer record for the one that runs or is about to start.
  virtual void update(std::span<const std::uint8_t> record) = 0;
  // Tells it that the end is the program's own: it leaves once it has seen
  // for itself that the program lives on unlocked (SystemEvents::lock_over).
  // A no-op when none runs.
  virtual void dismiss() = 0;
  // Started (or about to start), and neither ended nor dismissed since.
  virtual bool running() = 0;
  // The program is alive: one beat, which the watchdog sees the next time it
  // looks (about once a second) and answers.
  virtual void beat() = 0;
  // The program's thread is about to be held up by work that may outlast
  // the beats a watchdog waits for on a loaded machine (the slow hash, a
  // picture's load): until keep_beating(false), beats come on their own,
  // from another thread of the program, for as long as the work moves (the
  // held-up thread runs), so that a healthy program is not taken for a
  // frozen one. A program frozen whole, or its held-up thread stopped in the
  // middle of the work (suspended, stopped in a debugger), beats no more,
  // and work that never ends stops beating after a while all the same.
  virtual void keep_beating(bool busy) = 0;
  // true when the watchdog has answered since the last call.
  virtual bool answered() = 0;
  // Ends the running watchdog, which no longer answers; running() is false
  // afterwards.
  virtual void end() = 0;
  // The system goes to sleep or to hibernation (true), or has woken (false):
  // the watchdog takes no time in between for silence.
  virtual void asleep(bool asleep) = 0;
};

}  // namespace holdrim
