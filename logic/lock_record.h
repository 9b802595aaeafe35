// The lock's whole state as the program hands it to its watchdog while
// locked, and as a program that the watchdog starts again takes it up: the
// password's salt and hash (never its text), the wrong-password answer, the
// count and the wait, the lock screen's look and the options as the user left
// them. As bytes, because they cross from one process to another, and read
// back by a strict parser: another process wrote them.
//
// A new field is a member here and one line in `fields` (lock_record.cpp);
// both processes run the same file, so a record of another version is refused
// rather than converted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logic/stored_password.h"
#include "logic/ui.h"
#include "logic/watchdog.h"

namespace holdrim {

// Which of OPTlogoff, OPTreboot and OPTnone is selected.
enum class TimedAction : std::uint8_t { kNone = 0, kLogoff = 1, kReboot = 2 };

struct LockRecord {
  // AppState.password: empty, or the salt and hash kept.
  std::optional<StoredPassword::Kept> password;
  std::string wrong_password_message;  // AppState.wrongPasswordMessage
  std::int16_t failed_attempts = 0;    // AppState.failedAttempts
  std::int16_t countdown = 0;          // AppState.countdown, seconds
  // The guess throttle: wrong attempts in a row, the moment its wait ends
  // (System::milliseconds(), a clock every process of the system shares),
  // and whether the wait is held until a wrong-password message is answered.
  std::uint32_t wrong_in_a_row = 0;
  std::uint64_t wait_until_ms = 0;
  bool wait_held = false;
  // When the record was written, by the same clock: the countdown has run on
  // since.
  std::uint64_t written_ms = 0;

  // The lock screen as Apply or Ok left it: its colour, if one was applied,
  // and the picture file it holds (empty: none).
  std::optional<Color> lock_color;
  std::string lock_picture;

  // Where the user left FRMmain: its outer top left corner, in twips of the
  // screen. Brought inside the screen again when it is taken up.
  std::int32_t window_left = 0;
  std::int32_t window_top = 0;

  // FRMmain's options panel as the user left it.
  std::string message_text;     // TXTmessage
  bool message_checked = true;  // CHKmessage
  TimedAction action = TimedAction::kNone;
  std::int32_t minutes = 1;  // Slider1
  // OPTlogoff's and OPTreboot's captions name the minutes: the slider has
  // been moved. Until then they keep their "?".
  bool minutes_shown = false;
  bool apply_enabled = false;  // CMDapply: changes not applied yet
  bool set_enabled = false;    // CMDset as Lock found it: a passing Test
  Color swatch = kBlack;       // PICcolor
  // What CDLG1 remembers.
  Color chosen_color = kBlack;
  std::string chosen_file;

  // The losses of the watchdog or the program so far in this lock, for the
  // restart budget.
  Losses losses{};

  friend bool operator==(const LockRecord&, const LockRecord&) = default;
};

// The longest text a record carries: a text box's kTextLimit UTF-16 units
// are at most three UTF-8 bytes each; a file name's 32767 units likewise.
inline constexpr std::size_t kMaxRecordText = 4096 * 3;
inline constexpr std::size_t kMaxRecordPath = 32767 * 3;
// No record that encode() makes is longer.
inline constexpr std::size_t kMaxRecordBytes = 256 * 1024;
// Farther than any screen reaches.
inline constexpr std::int32_t kMaxRecordTwips = 1 << 24;

std::vector<std::uint8_t> encode(const LockRecord& record);
// The record, or nothing when the bytes are not exactly one whole record of
// this version with every field in its range.
std::optional<LockRecord> decode(std::span<const std::uint8_t> bytes);

}  // namespace holdrim
