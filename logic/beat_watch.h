// The watchdog's count of the program's silence. The program writes the time
// of each beat (its clock in milliseconds, the system's uptime, which both
// processes read alike) where the watchdog can read it; the watchdog looks
// on its own about once a second and counts the silence from the last beat
// it saw, not from when it happened to look, so a program frozen just after
// a beat is found as soon as the limit has passed since that beat.
//
// Only a time that changed is a beat, and none counts later than the moment
// it was seen: a time from the future, or garbage, left by a program that
// then froze, counts as a beat at the look that first saw it, and the silence
// runs from there. The program's word that it is up, which it gives once
// after work that may have kept it from beating for a while, counts as a
// beat at the look that first sees it.
#pragma once

#include <cstdint>

#include "logic/watchdog.h"

namespace holdrim {

class BeatWatch {
 public:
  // No beat for kSilenceMs while the program is up means it is frozen;
  // before its first beat, and until it says it is up, it has kStartUpMs
  // (logic/watchdog.h).
  // The watchdog looks at least this often, and answers at each look.
  static constexpr std::uint64_t kLookMs = 1000;

  // Watching starts at `now`, with what the program's side holds at that
  // moment (see look), which is no beat.
  BeatWatch(std::uint64_t now, std::uint64_t written, bool up)
      : seen_(written), last_(now), looked_(now), up_(up) {}

  // What the program's side holds at `now`: its beat time, and whether it
  // has said it is up.
  void look(std::uint64_t written, bool up, std::uint64_t now);
  // Whether the program's side says the system sleeps, at a look at `now`
  // after a wait of at most `wait_ms`. Every process stands still while the
  // system sleeps, this one too, so a sleep the program tells of is taken
  // only once this side has seen one: a look that came later after the one
  // before than its wait by more than a silence (counted from look to look,
  // so that a stop anywhere between them counts, not only one in the wait). From then until the
  // program says the system woke, each look counts as a beat, so that the time asleep is never
  // taken for a freeze and the silence of a program that does not come back runs from the wake. The
  // program's word alone, which any window message can forge, forgives no silence.
  void asleep(bool said, std::uint64_t wait_ms, std::uint64_t now);
  // The program is silent past its limit: frozen.
  bool silent(std::uint64_t now) const { return quiet(now) >= limit(); }
  // How long to wait from `now` before the next look: at most kLookMs, and
  // no later than the moment the silence reaches its limit.
  std::uint64_t wait_ms(std::uint64_t now) const;

 private:
  std::uint64_t limit() const { return heard_ && up_ ? kSilenceMs : kStartUpMs; }
  std::uint64_t quiet(std::uint64_t now) const { return now > last_ ? now - last_ : 0; }

  std::uint64_t seen_;    // the time last read, beat or not
  std::uint64_t last_;    // the last beat, on this side's clock
  std::uint64_t looked_;  // the last look at whether the system sleeps
  bool heard_ = false;
  bool up_;
  bool slept_ = false;  // seen to sleep since the program said it would
};

}  // namespace holdrim
