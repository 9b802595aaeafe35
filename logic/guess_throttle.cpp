#include "logic/guess_throttle.h"

#include <cstddef>

namespace holdrim {

namespace {
int wait_after(int in_a_row) {
  const auto last = kWaitAfterWrong.size() - 1;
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
  if (in_a_row_ < 1'000'000) ++in_a_row_;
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

int GuessThrottle::seconds_left(std::uint64_t now) const {
  if (held_) return wait_after(in_a_row_);
  if (!waiting(now)) return 0;
  return static_cast<int>((until_ - now + 999) / 1000);
}

}  // namespace holdrim
