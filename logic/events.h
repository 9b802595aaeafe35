// The records the program leaves in the system's event log (the Application
// log, source "Holdrim2"). Each id is the event id an administrator filters
// and forwards by; resources/events.mc holds each one's text, whose %1, %2...
// are a record's inserts in turn. No record ever holds what was typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace holdrim {

// The program's own range, 2100 to 2199, away from Windows' own lock events
// (4800 to 4803).
enum class EventId : std::uint16_t {
  kLocked = 2100,
  kUnlocked = 2101,          // %1 wrong attempts since the program started
  kWrongPassword = 2102,     // %1 wrong attempts since the start, %2 in a row
  kGuessingWait = 2103,      // %1 seconds
  kHandedToSystemLock = 2110,  // %1 what did not hold
  kWatchdogLost = 2120,      // %1 how: ended, or stopped answering
  kWatchdogRestarted = 2121,
  kProgramLost = 2122,       // %1 how: ended, or stopped beating
  kProgramRestarted = 2123,
  kRestartBudgetSpent = 2124,  // %1 losses, %2 seconds
  kTimedLogoffArmed = 2130,  // %1 minutes
  kTimedRebootArmed = 2131,  // %1 minutes
  kTimedLogoffAsked = 2132,
  kTimedRebootAsked = 2133,
  kLogoffAsked = 2134,
  kRebootAsked = 2135,
  kPolicyIgnored = 2140,     // %1 the value's name, %2 machine or user
};

enum class Severity { kInformation, kWarning, kError };

constexpr Severity severity(EventId id) {
  switch (id) {
    case EventId::kWrongPassword:
    case EventId::kGuessingWait:
    case EventId::kHandedToSystemLock:
    case EventId::kWatchdogLost:
    case EventId::kProgramLost:
    case EventId::kPolicyIgnored:
      return Severity::kWarning;
    case EventId::kRestartBudgetSpent:
      return Severity::kError;
    default:
      return Severity::kInformation;
  }
}

// What did not hold, as a record of kHandedToSystemLock gives it.
namespace event_text {
inline constexpr std::string_view kFight =
    "another program's window kept coming back above the cover.";
inline constexpr std::string_view kShapeLost = "another program changed the cover's shape.";
inline constexpr std::string_view kOtherDesktop =
    "another desktop took the input (the secure desktop of Ctrl+Alt+Del, say).";
inline constexpr std::string_view kWatchdogEnded = "ended";
inline constexpr std::string_view kWatchdogSilent = "stopped answering";
inline constexpr std::string_view kProgramEnded = "ended";
inline constexpr std::string_view kProgramSilent = "stopped responding";
}  // namespace event_text

struct EventRecord {
  EventId id;
  std::vector<std::string> inserts;  // UTF-8
  friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

}  // namespace holdrim
