// What an administrator pins by Group Policy, and what it pins of FRMmain.
// Each value is taken from the machine's policy, else from the user's, else
// it is not pinned and the user's own choice holds (else the program's
// default). A value of the wrong type or out of range counts as absent, so
// the next place in that order holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logic/controls.h"
#include "logic/ui.h"
#include "logic/watchdog.h"

namespace holdrim {

// The names of the values, as the templates in policy/ write them.
namespace policy_name {
inline constexpr std::string_view kLockColor = "LockColor";
inline constexpr std::string_view kLockPicture = "LockPicture";
inline constexpr std::string_view kWrongPasswordMessage = "WrongPasswordMessage";
inline constexpr std::string_view kShowWrongPasswordMessage = "ShowWrongPasswordMessage";
inline constexpr std::string_view kOfferTimedLogoff = "OfferTimedLogoff";
inline constexpr std::string_view kOfferTimedReboot = "OfferTimedReboot";
inline constexpr std::string_view kOfferLogoffNow = "OfferLogoffNow";
inline constexpr std::string_view kOfferRebootNow = "OfferRebootNow";
inline constexpr std::string_view kWatchdogLosses = "WatchdogLosses";
inline constexpr std::string_view kWatchdogLossSeconds = "WatchdogLossSeconds";
}  // namespace policy_name

// The ranges a value must keep to.
inline constexpr std::uint32_t kMaxColor = 0x00FFFFFF;
inline constexpr std::size_t kMaxPicturePath = 1024;  // UTF-16 units
// The budget can be made stricter, never looser than the program's own.
inline constexpr std::uint32_t kMaxWatchdogLosses = kLossesAtMost;
inline constexpr std::uint32_t kMaxWatchdogLossSeconds = 3600;

struct Policy {
  std::optional<Color> lock_color;                   // the cover and PIClock
  std::optional<std::string> lock_picture;           // the cover's picture file
  std::optional<std::string> wrong_password_message;  // TXTmessage's text
  std::optional<bool> show_message;                  // CHKmessage
  // Whether each action is offered; a value of false takes the control away.
  std::optional<bool> timed_logoff;  // OPTlogoff
  std::optional<bool> timed_reboot;  // OPTreboot
  std::optional<bool> logoff_now;    // CMDlogoff
  std::optional<bool> reboot_now;    // CMDreboot
  std::optional<int> watchdog_losses;
  std::optional<int> watchdog_loss_seconds;

  // A value set but of the wrong type or out of range, by name and scope.
  struct Ignored {
    std::string name;
    PolicyScope scope;
    friend bool operator==(const Ignored&, const Ignored&) = default;
  };
  std::vector<Ignored> ignored;

  bool offers_timed_logoff() const { return timed_logoff.value_or(true); }
  bool offers_timed_reboot() const { return timed_reboot.value_or(true); }
  bool offers_logoff_now() const { return logoff_now.value_or(true); }
  bool offers_reboot_now() const { return reboot_now.value_or(true); }
  // The budget, each half pinned or the default's.
  RestartBudget restart_budget() const;
  // The control shows what the policy pins rather than the user's choice,
  // and takes no input.
  bool pins(Control c) const;
  // The same values, what was ignored aside.
  bool same_values(const Policy& other) const;
};

Policy read_policy(const PolicySource& source);

}  // namespace holdrim
