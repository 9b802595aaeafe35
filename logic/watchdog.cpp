#include "logic/watchdog.h"

#include <algorithm>

namespace holdrim {

bool budget_spent(const Losses& losses, const RestartBudget& budget) {
  const std::size_t n = std::clamp<std::size_t>(budget.losses, 1, kLossesAtMost);
  return losses[n - 1] != 0 && losses.front() - losses[n - 1] < budget.window_ms;
}

bool note_loss(Losses& losses, std::uint64_t now, const RestartBudget& budget) {
  std::rotate(losses.rbegin(), losses.rbegin() + 1, losses.rend());
  losses.front() = std::max<std::uint64_t>(now, 1);  // 0 is no loss
  return !budget_spent(losses, budget);
}

StandDown stand_down(bool ended, bool window, std::optional<bool> lock_over) {
  if (ended) return StandDown::kLost;
  if (!window) return StandDown::kWatchOn;  // no window of the program's to ask
  if (!lock_over) return StandDown::kLost;  // silent: frozen, or going
  return *lock_over ? StandDown::kLeave : StandDown::kWatchOn;
}

}  // namespace holdrim
