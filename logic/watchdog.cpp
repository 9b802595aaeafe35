#include "logic/watchdog.h"

#include <algorithm>

namespace holdrim {

bool budget_spent(const Losses& losses) {
  return losses.back() != 0 && losses.front() - losses.back() < kLossWindowMs;
}

bool note_loss(Losses& losses, std::uint64_t now) {
  std::rotate(losses.rbegin(), losses.rbegin() + 1, losses.rend());
  losses.front() = std::max<std::uint64_t>(now, 1);  // 0 is no loss
  return !budget_spent(losses);
}

}  // namespace holdrim
