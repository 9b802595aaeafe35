// Group Policy's values for the program, from the registry: what the system
// wrote under Software\Policies\Holdrim2 of the machine and of the user.
#pragma once

#include "logic/policy.h"
#include "logic/ui.h"

namespace holdrim::win {

class WinPolicySource final : public PolicySource {
 public:
  std::optional<PolicyValue> policy_value(PolicyScope scope, std::string_view name) const override;
};

// The watchdog's restart budget as the policy has it now, for the watchdog,
// which reads it at each loss.
inline RestartBudget restart_budget() { return read_policy(WinPolicySource()).restart_budget(); }

}  // namespace holdrim::win
