#include "logic/beat_watch.h"

#include <algorithm>

namespace holdrim {

void BeatWatch::look(std::uint64_t written, bool up, std::uint64_t now) {
  if (up && !up_) {
    up_ = true;
    last_ = std::max(last_, now);
  }
  if (written == seen_) return;
  seen_ = written;
  heard_ = true;
  // Never later than now; never earlier than the last beat, which a time from
  // the past would otherwise take back.
  last_ = std::max(last_, std::min(written, now));
}

void BeatWatch::asleep(bool said, std::uint64_t wait_ms, std::uint64_t now) {
  const bool stood_still = now > looked_ && now - looked_ > wait_ms + kSilenceMs;
  looked_ = std::max(looked_, now);
  if (!said) {
    slept_ = false;
    return;
  }
  if (stood_still) slept_ = true;
  if (slept_) last_ = std::max(last_, now);
}

std::uint64_t BeatWatch::wait_ms(std::uint64_t now) const {
  const std::uint64_t spent = quiet(now);
  const std::uint64_t left = spent >= limit() ? 0 : limit() - spent;
  return std::min(left, kLookMs);
}

}  // namespace holdrim
