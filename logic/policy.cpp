#include "logic/policy.h"

#include "logic/wide_text.h"
#include "logic/window_sizes.h"

namespace holdrim {

namespace {

// One value, from the first scope that holds it well; a value held badly is
// noted and passed over.
class Reader {
 public:
  Reader(const PolicySource& source, Policy& policy) : source_(source), policy_(policy) {}

  template <typename Accept>
  auto first(std::string_view name, Accept accept) -> decltype(accept(PolicyValue{})) {
    for (const PolicyScope scope : {PolicyScope::kMachine, PolicyScope::kUser}) {
      const std::optional<PolicyValue> value = source_.policy_value(scope, name);
      if (!value) continue;
      if (auto taken = accept(*value)) return taken;
      policy_.ignored.push_back({std::string(name), scope});
    }
    return std::nullopt;
  }

  std::optional<std::uint32_t> number(std::string_view name, std::uint32_t least,
                                      std::uint32_t most) {
    return first(name, [&](const PolicyValue& v) -> std::optional<std::uint32_t> {
      if (v.kind != PolicyValue::Kind::kNumber || v.number < least || v.number > most)
        return std::nullopt;
      return v.number;
    });
  }

  std::optional<bool> flag(std::string_view name) {
    const auto n = number(name, 0, 1);
    if (!n) return std::nullopt;
    return *n == 1;
  }

  // A text of 1 to `most` UTF-16 units with no control character but the
  // line breaks `breaks` allows.
  std::optional<std::string> text(std::string_view name, std::size_t most, bool breaks) {
    return first(name, [&](const PolicyValue& v) -> std::optional<std::string> {
      if (v.kind != PolicyValue::Kind::kText || v.text.empty()) return std::nullopt;
      if (utf16_length(v.text) > most) return std::nullopt;
      for (const unsigned char c : v.text) {
        if (breaks && (c == '\r' || c == '\n')) continue;
        if (c < 0x20 || c == 0x7F) return std::nullopt;
      }
      return v.text;
    });
  }

 private:
  const PolicySource& source_;
  Policy& policy_;
};

}  // namespace

Policy read_policy(const PolicySource& source) {
  namespace n = policy_name;
  Policy p;
  Reader r(source, p);
  p.lock_color = r.number(n::kLockColor, 0, kMaxColor);
  p.lock_picture = r.text(n::kLockPicture, kMaxPicturePath, false);
  p.wrong_password_message =
      r.text(n::kWrongPasswordMessage, static_cast<std::size_t>(kTextLimit), true);
  p.show_message = r.flag(n::kShowWrongPasswordMessage);
  p.timed_logoff = r.flag(n::kOfferTimedLogoff);
  p.timed_reboot = r.flag(n::kOfferTimedReboot);
  p.logoff_now = r.flag(n::kOfferLogoffNow);
  p.reboot_now = r.flag(n::kOfferRebootNow);
  if (const auto v = r.number(n::kWatchdogLosses, 1, kMaxWatchdogLosses))
    p.watchdog_losses = static_cast<int>(*v);
  if (const auto v = r.number(n::kWatchdogLossSeconds, 1, kMaxWatchdogLossSeconds))
    p.watchdog_loss_seconds = static_cast<int>(*v);
  return p;
}

RestartBudget Policy::restart_budget() const {
  RestartBudget b;
  if (watchdog_losses) b.losses = static_cast<std::size_t>(*watchdog_losses);
  if (watchdog_loss_seconds) b.window_ms = static_cast<std::uint64_t>(*watchdog_loss_seconds) * 1000;
  return b;
}

bool Policy::pins(Control c) const {
  switch (c) {
    case Control::CMDcolor:
    case Control::PICcolor:
      return lock_color.has_value();
    case Control::CMDbmp:
      return lock_picture.has_value();
    case Control::TXTmessage:
      return wrong_password_message.has_value();
    case Control::CHKmessage:
      return show_message.has_value();
    case Control::OPTlogoff:
      return !offers_timed_logoff();
    case Control::OPTreboot:
      return !offers_timed_reboot();
    case Control::Slider1:  // nothing left to count down to
      return !offers_timed_logoff() && !offers_timed_reboot();
    case Control::CMDlogoff:
      return !offers_logoff_now();
    case Control::CMDreboot:
      return !offers_reboot_now();
    default:
      return false;
  }
}

bool Policy::same_values(const Policy& o) const {
  return lock_color == o.lock_color && lock_picture == o.lock_picture &&
         wrong_password_message == o.wrong_password_message && show_message == o.show_message &&
         timed_logoff == o.timed_logoff && timed_reboot == o.timed_reboot &&
         logoff_now == o.logoff_now && reboot_now == o.reboot_now &&
         watchdog_losses == o.watchdog_losses && watchdog_loss_seconds == o.watchdog_loss_seconds;
}

}  // namespace holdrim
