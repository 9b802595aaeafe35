// Wrong passwords in a row slow the next guesses down. A person's few typos
// are answered at once; after them each wrong attempt makes the next one wait,
// longer and longer up to half a minute, so that guessing by machine gets
// nowhere. The run starts again at the right password. Each wait runs from
// the moment the wrong-password message is closed, so that the person sees it
// count down; until then nothing is checked.
#pragma once

#include <array>
#include <cstdint>

namespace holdrim {

// The wait, in seconds, before the next attempt is checked after the n-th
// wrong attempt in a row (n = 1, 2, ...); the last entry holds for every
// later one. The first five are answered at once; from the sixth on each
// one has waited 1, 2, 4, 8, 16 and then 30 s.
inline constexpr std::array<int, 10> kWaitAfterWrong = {0, 0, 0, 0, 1, 2, 4, 8, 16, 30};

// How many wrong attempts can be checked within the first `seconds` seconds
// of guessing, however fast they come: the schedule's bound.
int most_checked_within(int seconds);

// Its whole state is the three plain values below: a copy of the object
// carries the run, the wait and whether it is held.
class GuessThrottle {
 public:
  // A wrong attempt was checked at `now` (milliseconds): the wait it starts.
  // The wait is held, nothing checked, until start_wait; it runs out no
  // sooner than `now` plus the wait in any case.
  int on_wrong(std::uint64_t now);
  // The person has been answered: the whole wait runs from `now`.
  void start_wait(std::uint64_t now);
  void on_right() { in_a_row_ = 0, until_ = 0, held_ = false; }
  // true while no attempt may be checked.
  bool waiting(std::uint64_t now) const { return held_ || now < until_; }
  // What is left of the wait in whole seconds, rounded up; 0 once it is
  // over. The whole wait while it is held.
  int seconds_left(std::uint64_t now) const;

  // The run, the end of its wait and whether it is held, for a program
  // started again to take up.
  std::uint32_t in_a_row() const { return static_cast<std::uint32_t>(in_a_row_); }
  std::uint64_t until() const { return until_; }
  bool held() const { return held_; }
  // Takes them up at `now`; a held wait (its message went with the program
  // before) runs from now. The wait never runs longer from now than the
  // schedule's longest: the clock is the system's, but the values come from
  // another process.
  void restore(std::uint32_t in_a_row, std::uint64_t until, bool held, std::uint64_t now);

 private:
  int in_a_row_ = 0;
  std::uint64_t until_ = 0;  // the first moment an attempt is checked again
  bool held_ = false;        // the wait waits for start_wait
};

}  // namespace holdrim
