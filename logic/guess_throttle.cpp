#include "logic/guess_throttle.h"

#include <algorithm>
#include <cstddef>

namespace holdrim {

namespace {
// The run is counted this far and no further: the wait is the same beyond.
constexpr int kMostInARow = 1'000'000;

int wait_after(int in_a_row) {
  const auto last = kWaitAfterWrong.size() - 1;
  // in_a_row must be at least 1; the 12th gives index 11, held to the last entry, 30 s.
  const auto i = static_cast<std::size_t>(in_a_row - 1);
  return kWaitAfterWrong[i < last ? i : last];
}
}  // namespace

int most_checked_within(int seconds) {
  // Each attempt as soon as the one before allows: at 0, 0, 0, 0, 0, 1, 3...
  int checked = 0;
  long long at = 0;
  while (at < seconds) {
    ++checked;
    at += wait_after(checked);
  }
  return checked;
}

int GuessThrottle::on_wrong(std::uint64_t now) {
  if (in_a_row_ < kMostInARow) ++in_a_row_;
  const int wait = wait_after(in_a_row_);
  until_ = now + static_cast<std::uint64_t>(wait) * 1000;
  held_ = true;
  return wait;
}

void GuessThrottle::start_wait(std::uint64_t now) {
  if (!held_) return;
  held_ = false;
  const std::uint64_t from_now = now + static_cast<std::uint64_t>(wait_after(in_a_row_)) * 1000;
  if (from_now > until_) until_ = from_now;
}

void GuessThrottle::restore(std::uint32_t in_a_row, std::uint64_t until, bool held,
                            std::uint64_t now) {
  in_a_row_ = static_cast<int>(std::min<std::uint32_t>(in_a_row, kMostInARow));
  held_ = held;
  until_ = until;
  start_wait(now);  // a message that held it is gone with the program
  const std::uint64_t longest = now + static_cast<std::uint64_t>(kWaitAfterWrong.back()) * 1000;
  if (until_ > longest) until_ = longest;
}

int GuessThrottle::seconds_left(std::uint64_t now) const {
  if (held_) return wait_after(in_a_row_);
  if (!waiting(now)) return 0;
  return static_cast<int>((until_ - now + 999) / 1000);
}

}  // namespace holdrim
