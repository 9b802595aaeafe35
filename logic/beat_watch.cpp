#include "logic/beat_watch.h"

#include <algorithm>

namespace holdrim {

void BeatWatch::look(std::uint64_t written, std::uint64_t now) {
  if (written == seen_) return;
  seen_ = written;
  heard_ = true;
  // Never later than now; never earlier than the last beat, which a time from
  // the past would otherwise take back.
  last_ = std::max(last_, std::min(written, now));
}

std::uint64_t BeatWatch::wait_ms(std::uint64_t now, bool up) const {
  const std::uint64_t spent = quiet(now);
  const std::uint64_t left = spent >= limit(up) ? 0 : limit(up) - spent;
  return std::min(left, kLookMs);
}

}  // namespace holdrim
